// A dialog as a resource: a child dialog with its font and static texts, as a DLGTEMPLATE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDialogTemplate {
public:
    struct StaticText {
        int x, y, cx, cy; // dialog units
        std::string text; // ASCII
    };

    CDialogTemplate(int cx, int cy, int pointSize, std::string font)
        : m_cx(cx), m_cy(cy), m_pointSize(pointSize), m_font(std::move(font)) {}

    void AddStaticText(StaticText item) { m_items.push_back(std::move(item)); }

    // DLGTEMPLATE: a child window at (0, 0) with its font set, no menu, the default class and
    // no title, then each text as a DLGITEMTEMPLATE on a 4-byte boundary (a visible child of
    // the static class, id -1, no creation data). Texts are UTF-16.
    std::vector<std::uint8_t> Resource() const;

private:
    int m_cx;
    int m_cy;
    int m_pointSize;
    std::string m_font;
    std::vector<StaticText> m_items;
};
