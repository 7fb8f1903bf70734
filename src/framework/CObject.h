// Root of the framework's class tree: run-time class information, a virtual destructor and
// serialization through an archive.
#pragma once

#include "framework/CRuntimeClass.h"

class CArchive;

class CObject {
public:
    static const CRuntimeClass classCObject;

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Writes the object to a storing archive or reads it from a loading one. An object with
    // nothing to save writes and reads nothing, which is what this does.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;

protected:
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
