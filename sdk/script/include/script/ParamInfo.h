#pragma once
// CParamInfo: the description of one parameter of a command or of an event: the type name of
// the variable expected ("CVarImage", "CVarBool", ...), its name and a free text. For an event
// parameter the name is what script lines write to pass the argument on. Held by value.

#include <QString>

class CParamInfo {
public:
    CParamInfo() = default;
    CParamInfo(const QString& typeName, const QString& name, const QString& description)
        : typeName_(typeName), name_(name), description_(description) {}
    virtual ~CParamInfo() = default;
    CParamInfo(const CParamInfo&) = default;
    CParamInfo& operator=(const CParamInfo&) = default;

    QString GetTypeName() const { return typeName_; }
    QString GetName() const { return name_; }
    QString GetDescription() const { return description_; }

private:
    QString typeName_;
    QString name_;
    QString description_;
};
