#pragma once
// Script variables: named, typed values handed to commands. The concrete type is told by the
// type-name text, which equals the class name ("CVarImage", "CVarUINT", "CVarBool"). A variable
// is owned by whoever created it and deleted through the virtual destructor; a command parameter
// only refers to it.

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

// An image with its timestamp: a reference only, the image is never released by the variable.
class CVarImage : public CScriptVariable {
public:
    CVarImage() : CScriptVariable(QStringLiteral("CVarImage")) {}

    void SetImage(ZImage* image) { image_ = image; }
    ZImage* GetImage() const { return image_; }

    // Stores the timestamp fields as a group; the two extra values and the flag are kept unread.
    void SetTimestamp(int32_t seconds, uint16_t milliseconds, uint16_t microseconds, uint16_t extra1, uint16_t extra2,
                      uint8_t flag);
    // Returns the fields stored by SetTimestamp.
    void GetTimestamp(int32_t& seconds, uint16_t& milliseconds, uint16_t& microseconds, uint16_t& extra1,
                      uint16_t& extra2, uint8_t& flag) const;

private:
    ZImage* image_ = nullptr;
    int32_t seconds_ = 0;
    uint16_t milliseconds_ = 0;
    uint16_t microseconds_ = 0;
    uint16_t extra1_ = 0;
    uint16_t extra2_ = 0;
    uint8_t flag_ = 1;
};

// An unsigned 32-bit value. Assignment and comparison concern the value only, never the names.
class CVarUINT : public CScriptVariable {
public:
    CVarUINT() : CVarUINT(0u) {}
    explicit CVarUINT(uint32_t value) : CScriptVariable(QStringLiteral("CVarUINT")), value_(value) {}
    CVarUINT(const CVarUINT&) = default;
    // The value in decimal ("%u").
    QString GetValueString() const override { return QString::number(value_); }

    uint32_t GetValue() const { return value_; }
    CVarUINT& operator=(const CVarUINT& other) { return *this = other.value_; }
    CVarUINT& operator=(uint32_t value) {
        value_ = value;
        return *this;
    }
    bool operator==(const CVarUINT& other) const { return value_ == other.value_; }
    bool operator==(uint32_t value) const { return value_ == value; }

private:
    uint32_t value_;
};

// A boolean, true when default-constructed. Assignment and comparison concern the value only.
class CVarBool : public CScriptVariable {
public:
    CVarBool() : CVarBool(true) {}
    explicit CVarBool(bool value) : CScriptVariable(QStringLiteral("CVarBool")), value_(value) {}
    CVarBool(const CVarBool&) = default;
    // "TRUE" or "FALSE".
    QString GetValueString() const override { return value_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

    bool GetValue() const { return value_; }
    CVarBool& operator=(const CVarBool& other) { return *this = other.value_; }
    CVarBool& operator=(bool value) {
        value_ = value;
        return *this;
    }
    bool operator==(const CVarBool& other) const { return value_ == other.value_; }
    bool operator==(bool value) const { return value_ == value; }

private:
    bool value_;
};
