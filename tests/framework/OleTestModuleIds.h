// The classes, interfaces, strings and switches of the framework's test control module
// (oletest.ocx).
#pragma once

#include "unknwn.h"

// {7A1C0E01-5B2D-4C3E-8F40-112233445501}
inline constexpr CLSID CLSID_OleTestCtrl = {
    0x7A1C0E01, 0x5B2D, 0x4C3E, {0x8F, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01}};
// {7A1C0E02-5B2D-4C3E-8F40-112233445501}
inline constexpr CLSID CLSID_OleTestPage = {
    0x7A1C0E02, 0x5B2D, 0x4C3E, {0x8F, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01}};
// {7A1C0E03-5B2D-4C3E-8F40-112233445501}
inline constexpr IID IID__DOleTest = {
    0x7A1C0E03, 0x5B2D, 0x4C3E, {0x8F, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01}};
// {7A1C0E04-5B2D-4C3E-8F40-112233445501}
inline constexpr IID IID__DOleTestEvents = {
    0x7A1C0E04, 0x5B2D, 0x4C3E, {0x8F, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01}};
// {7A1C0E05-5B2D-4C3E-8F40-112233445501}
inline constexpr GUID LIBID_OleTestLib = {
    0x7A1C0E05, 0x5B2D, 0x4C3E, {0x8F, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01}};

inline constexpr char kOleTestProgId[] = "KovTest.OleCtrl.1";
inline constexpr char kOleTestCtrlTypeName[] = "Ole Test Control";
inline constexpr char kOleTestPageTypeName[] = "Ole Test Page";
inline constexpr unsigned kOleTestBitmapId = 1200;
inline constexpr unsigned long kOleTestMiscStatus = 0x20191;

// Set in the environment: InitInstance returns FALSE.
inline constexpr char kOleTestInitFails[] = "KOVTEST_OLE_INIT_FAILS";
// Set in the environment: the page registers with a type name string the module lacks.
inline constexpr char kOleTestPageNameMissing[] = "KOVTEST_OLE_PAGE_NAME_MISSING";
