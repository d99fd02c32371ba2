#pragma once
// CCommandParam: one actual parameter of a compiled command, or one argument value of a fired
// event. Exactly one of: a reference to a variable, a reference to the firing event's argument at
// an index, or a literal text. Held by value; never owns the variable it refers to.

#include <QString>
#include <cstdint>
#include <vector>

class CScriptVariable;
class CCommandParam;
using CParamList = std::vector<CCommandParam>;

class CCommandParam {
public:
    CCommandParam() = default;
    explicit CCommandParam(CScriptVariable* variable) : variable_(variable) {}
    explicit CCommandParam(const QString& literal) : literal_(literal) {}
    explicit CCommandParam(uint32_t argumentIndex) : isReference_(true), index_(argumentIndex) {}
    virtual ~CCommandParam() = default;
    CCommandParam(const CCommandParam&) = default;
    CCommandParam& operator=(const CCommandParam&) = default;

    // The variable this parameter stands for when an event with these argument values fires:
    // a variable reference gives its variable; an argument reference follows the argument at its
    // index (null when the index is not below the count, or when a chain of argument
    // references leads back to itself); a literal gives null.
    CScriptVariable* GetVariable(const CParamList& eventArgs) const;

    // The referenced variable's name, or the literal text.
    QString GetText() const;

    bool IsReference() const { return isReference_; }
    uint32_t GetIndex() const { return index_; }

private:
    CScriptVariable* variable_ = nullptr;
    QString literal_;
    bool isReference_ = false;
    uint32_t index_ = 0;
};
