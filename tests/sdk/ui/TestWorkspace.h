#pragma once
// A stand-in for the host's workspace: answers QueryState with `state` and counts the queries.

#include "NullWorkspace.h"

struct TestWorkspace : NullWorkspace {
    int state = 0;
    int queries = 0;

    int QueryState() override {
        ++queries;
        return state;
    }
};
