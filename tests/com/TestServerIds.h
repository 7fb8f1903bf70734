// The classes, interface and type library of the test server module (testserver.dll).
#pragma once

#include "unknwn.h"

// {5D3E9A01-7C41-4B2E-9F10-2A6B3C4D5E01}
inline constexpr CLSID CLSID_TestThing = {
    0x5D3E9A01, 0x7C41, 0x4B2E, {0x9F, 0x10, 0x2A, 0x6B, 0x3C, 0x4D, 0x5E, 0x01}};
// A class whose class object refuses to make objects: {5D3E9A02-7C41-4B2E-9F10-2A6B3C4D5E01}
inline constexpr CLSID CLSID_RefusingThing = {
    0x5D3E9A02, 0x7C41, 0x4B2E, {0x9F, 0x10, 0x2A, 0x6B, 0x3C, 0x4D, 0x5E, 0x01}};
// {5D3E9A03-7C41-4B2E-9F10-2A6B3C4D5E01}
inline constexpr IID IID_ITestThing = {
    0x5D3E9A03, 0x7C41, 0x4B2E, {0x9F, 0x10, 0x2A, 0x6B, 0x3C, 0x4D, 0x5E, 0x01}};
// {5D3E9A04-7C41-4B2E-9F10-2A6B3C4D5E01}
inline constexpr IID IID__DTestThing = {
    0x5D3E9A04, 0x7C41, 0x4B2E, {0x9F, 0x10, 0x2A, 0x6B, 0x3C, 0x4D, 0x5E, 0x01}};
// {5D3E9A05-7C41-4B2E-9F10-2A6B3C4D5E01}
inline constexpr GUID LIBID_TestThingLib = {
    0x5D3E9A05, 0x7C41, 0x4B2E, {0x9F, 0x10, 0x2A, 0x6B, 0x3C, 0x4D, 0x5E, 0x01}};

inline constexpr char kTestThingProgId[] = "KovTest.Thing.1";
inline constexpr char kTestThingCurrentProgId[] = "KovTest.Thing";
// What the refusing class object answers.
inline constexpr HRESULT kRefusal = static_cast<HRESULT>(0x80040112u);
// Set in the environment, it makes DllRegisterServer fail with this result before writing.
inline constexpr char kRegisterFailsVariable[] = "KOVTEST_REGISTER_FAILS";
inline constexpr HRESULT kRegisterFailure = static_cast<HRESULT>(0x80040201u);

struct ITestThing : IUnknown {
    virtual int Answer() = 0;
};
