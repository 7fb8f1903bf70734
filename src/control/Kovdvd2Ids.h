// The identifiers and names of the control module: its type library, interfaces and classes.
#pragma once

#include "unknwn.h"

// {1BF88F25-13D2-11D2-B78C-0060979F8DAC}
inline constexpr GUID LIBID_KOVDVD2Lib = {
    0x1BF88F25, 0x13D2, 0x11D2, {0xB7, 0x8C, 0x00, 0x60, 0x97, 0x9F, 0x8D, 0xAC}};
// {1BF88F26-13D2-11D2-B78C-0060979F8DAC}
inline constexpr IID IID__DKovdvd2 = {
    0x1BF88F26, 0x13D2, 0x11D2, {0xB7, 0x8C, 0x00, 0x60, 0x97, 0x9F, 0x8D, 0xAC}};
// {1BF88F27-13D2-11D2-B78C-0060979F8DAC}
inline constexpr IID IID__DKovdvd2Events = {
    0x1BF88F27, 0x13D2, 0x11D2, {0xB7, 0x8C, 0x00, 0x60, 0x97, 0x9F, 0x8D, 0xAC}};
// {1BF88F28-13D2-11D2-B78C-0060979F8DAC}: the coclass Kovdvd2, the control's class.
inline constexpr CLSID CLSID_Kovdvd2 = {
    0x1BF88F28, 0x13D2, 0x11D2, {0xB7, 0x8C, 0x00, 0x60, 0x97, 0x9F, 0x8D, 0xAC}};
// {1BF88F29-13D2-11D2-B78C-0060979F8DAC}
inline constexpr CLSID CLSID_Kovdvd2PropPage = {
    0x1BF88F29, 0x13D2, 0x11D2, {0xB7, 0x8C, 0x00, 0x60, 0x97, 0x9F, 0x8D, 0xAC}};
// {6E023601-12CD-11D2-B78C-0060979F8DAC}
inline constexpr IID IID_IChannel = {
    0x6E023601, 0x12CD, 0x11D2, {0xB7, 0x8C, 0x00, 0x60, 0x97, 0x9F, 0x8D, 0xAC}};

inline constexpr char kKovdvd2CtrlProgId[] = "KOVDVD2.Kovdvd2Ctrl.1";
inline constexpr char kKovdvd2PropPageProgId[] = "KOVDVD2.Kovdvd2PropPage.1";

// The module's own string resources.
inline constexpr unsigned IDS_KOVDVD2 = 1183;          // the control's type name
inline constexpr unsigned IDS_KOVDVD2_PPG = 1184;      // the property page's type name
inline constexpr unsigned IDD_PROPPAGE_KOVDVD2 = 1199; // the page's dialog, asked for by number
inline constexpr unsigned IDB_KOVDVD2 = 1200;          // the toolbox bitmap
inline constexpr unsigned IDS_KOVDVD2_PPG_CAPTION = 1201;

// Set client site first, activate when visible, inside-out, cannot link inside, recompose on
// resize.
inline constexpr unsigned long kKovdvd2MiscStatus = 0x20191;
