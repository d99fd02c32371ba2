/*
 * Keeps one pointer to the library object that was constructed last.
 */
#include "module/CModuleDLL.h"

namespace {
CModuleDLL* g_instance = nullptr;
}

CModuleDLL::CModuleDLL() { g_instance = this; }

CModuleDLL::~CModuleDLL() {
    if (g_instance == this) g_instance = nullptr;
}

CModuleDLL* CModuleDLL::Instance() { return g_instance; }
