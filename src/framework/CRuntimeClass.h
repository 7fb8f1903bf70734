// Run-time class record: class name, size, base class and dynamic creation.
#pragma once

class CObject;

// There is one constant record per class, linked to that of its base, so the chain can be followed
// at run time without compiler type information.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned int m_wSchema; // 0xFFFF: no serialization schema
    // Null for classes set up with IMPLEMENT_DYNAMIC, which therefore cannot be made from their
    // record.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of this class, or null when the class cannot be created dynamically.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

// Pastes the name into that of the static member: RUNTIME_CLASS(CWnd) becomes (&CWnd::classCWnd).
// It compiles only for a class that declares such a record.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// In the class body: run-time class record and static creation.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

// Contains DECLARE_DYNAMIC, so a class uses one of the two, not both. Members that follow it are
// public until the next access specifier.
#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

// In the source file.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                        \
    const CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, static_cast<int>(sizeof(class_name)), schema, create,                         \
        RUNTIME_CLASS(base_class_name)};                                                           \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

// Goes in one source file per class, as it defines the static record. The base class needs a
// record of its own, because its address is stored here.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a class that is not abstract and has a default constructor. The new object belongs to
// whoever calls CreateObject.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)
