#pragma once
// CModuleDLL: the module library base. One instance per loaded plug-in library, constructed
// during its static initialisation; the library's four exports call through it.

class CModule;

class CModuleDLL {
public:
    CModuleDLL();                              // records this object as the library's instance
    virtual ~CModuleDLL();                     // 0
    virtual const char16_t* GetName() = 0;     // 1: the modules' name (static text)
    virtual const char16_t* GetDLLName() = 0;  // 2: the library's file name (static text)
    virtual const char16_t* GetInfo() = 0;     // 3: descriptive text (static text)
    virtual CModule* Initialize() = 0;         // 4: a new module owned by the caller, or null

    // The instance constructed last in this library, or null.
    static CModuleDLL* Instance();

    CModuleDLL(const CModuleDLL&) = delete;
    CModuleDLL& operator=(const CModuleDLL&) = delete;
};

// The exports every module library provides, with C linkage.
extern "C" {
typedef const char16_t* (*GetNameFunc)();
typedef const char16_t* (*GetDLLNameFunc)();
typedef const char16_t* (*GetInfoFunc)();
typedef CModule* (*InitializeFunc)();
}
