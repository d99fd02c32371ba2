#pragma once
// Script variables: named, typed values handed to commands. The concrete type is told by the
// type-name text, which equals the class name ("CVarImage", "CVarUINT", "CVarBool").

#include <QString>
#include <cstdint>

class ZImage;

class CScriptVariable {
public:
    CScriptVariable() = default;
    virtual ~CScriptVariable() = default;
    // The value as text; empty for the base class and for images.
    virtual QString GetValueString() const { return {}; }

    QString GetName() const { return name_; }
    QString GetDescription() const { return description_; }
    QString GetTypeName() const { return typeName_; }
    void SetNameAndDescription(const QString& name, const QString& description) {
        name_ = name;
        description_ = description;
    }

protected:
    explicit CScriptVariable(const QString& typeName) : typeName_(typeName) {}
    CScriptVariable(const CScriptVariable&) = default;
    CScriptVariable& operator=(const CScriptVariable&) = default;

private:
    QString name_;
    QString description_;
    QString typeName_;
};
