// Base of every object that receives messages or commands through a message table.
#pragma once

#include "framework/CObject.h"
#include "windef.h"

class CCmdTarget;

// One row of a message table. The handler is a plain function that casts the target back to
// the class that declared the row, so rows need no member-pointer casts.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, 0 ends the table
    UINT nCode;    // notification code for WM_COMMAND rows
    UINT nID;      // first command identifier for WM_COMMAND rows
    UINT nLastID;  // last command identifier
    LRESULT (*pfnHandler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Message table declaration and definition. Rows between BEGIN_ and END_MESSAGE_MAP may use
// ThisClass, the class whose table it is.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &entries[0]};          \
    return &messageMap;                                                                            \
    }

// Rows. ON_MESSAGE calls LRESULT Member(WPARAM, LPARAM); ON_COMMAND calls void Member() for a
// WM_COMMAND with that identifier and notification code 0.
#define ON_MESSAGE(message, memberFxn)                                                             \
    {message, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT {           \
         return static_cast<ThisClass*>(target)->memberFxn(wParam, lParam);                        \
     }},

#define ON_COMMAND(id, memberFxn)                                                                  \
    {0x0111, 0, id, id, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {                        \
         static_cast<ThisClass*>(target)->memberFxn();                                             \
         return 0;                                                                                 \
     }},

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;

    // The first row, walking from this class's table to its bases', that handles the message
    // (and for WM_COMMAND the identifier and code); null if none does.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT id, UINT code) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
