// plugin-info: loads a module library the way the host does and prints what it says of itself.
#include "module/CModuleDLL.h"

#include <QString>

#include <dlfcn.h>
#include <cstdio>

int main(int argc, char** argv) {
    // Exit code 2 means a usage error; 1 means the library could not be loaded or is not a module
    // library.
    if (argc != 2) {
        std::fprintf(stderr, "usage: plugin-info LIBRARY.so\n");
        return 2;
    }
    // RTLD_NOW resolves every symbol at load, so unresolved references fail here with dlerror's
    // message; RTLD_LOCAL keeps the library's symbols out of global lookup.
    void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "plugin-info: %s\n", dlerror());
        return 1;
    }
    auto getName = reinterpret_cast<GetNameFunc>(dlsym(handle, "GetName"));
    auto getDLLName = reinterpret_cast<GetDLLNameFunc>(dlsym(handle, "GetDLLName"));
    auto getInfo = reinterpret_cast<GetInfoFunc>(dlsym(handle, "GetInfo"));
    // All three entry points must be present; otherwise the handle is released before exiting with
    // code 1.
    if (getName == nullptr || getDLLName == nullptr || getInfo == nullptr) {
        std::fprintf(stderr, "plugin-info: %s is not a module library\n", argv[1]);
        dlclose(handle);
        return 1;
    }
    auto print = [](const char* label, const char16_t* text) {
        // Each UTF-16 string is converted to UTF-8 for printf, with CRLF line ends turned into LF.
        std::printf("%s%s\n", label, QString::fromUtf16(text).replace("\r\n", "\n").toUtf8().constData());
    };
    print("Name: ", getName());
    print("File: ", getDLLName());
    print("Info:\n", getInfo());
    dlclose(handle);
    return 0;
}
