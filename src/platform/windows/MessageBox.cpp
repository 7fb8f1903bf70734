// MessageBoxA on both backends: a GTK dialog, or a record that tests read.
#include "kov/kovwindows.h"
#include "platform/core/Cp1252.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/GtkMessageBox.h"
#include "platform/windows/GtkSurface.h"
#include "winbase.h"
#include "winuser.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Filled only when no GTK surface is in use; the mutex must be held for each access to boxes.
struct Records {
    std::mutex mutex;
    std::vector<kov::RecordedMessageBox> boxes;
};

Records& Shown() {
    static Records records;
    return records;
}

std::function<void(const kov::RecordedMessageBox&)>& Observer() {
    static std::function<void(const kov::RecordedMessageBox&)> observer;
    return observer;
}

void TellObserver(const kov::RecordedMessageBox& box) {
    // A copy: the observer may replace itself.
    if (const auto observer = Observer()) {
        observer(box);
    }
}

} // namespace

namespace kov {

std::vector<RecordedMessageBox> RecordedMessageBoxes() {
    std::lock_guard lock(Shown().mutex);
    return Shown().boxes;
}

void ClearRecordedMessageBoxes() {
    std::lock_guard lock(Shown().mutex);
    Shown().boxes.clear();
}

void ObserveMessageBoxes(std::function<void(const RecordedMessageBox& box)> observer) {
    Observer() = std::move(observer);
}

bool AnswerOpenMessageBox() {
    // Without GTK there is nothing to answer, because MessageBoxA returns at once there.
    return detail::CurrentGtkSurface() != nullptr && detail::GtkMessageBox::AnswerLast();
}

} // namespace kov

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Only the bits under the mask decide. Others, such as an icon's, pass and stay in the
    // recorded type.
    if ((type & MB_TYPEMASK) != MB_OK) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The desktop is tested before IsWindow because its handle is not one the window table gives
    // out. The record still keeps the owner as it was passed.
    const bool ownerless = owner == nullptr || kov::detail::Desktop::Is(owner);
    if (!ownerless && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::string shownText = text != nullptr ? text : "";
    // Only null is replaced; an empty caption stays empty.
    const std::string shownCaption = caption != nullptr ? caption : "Error";
    const kov::RecordedMessageBox box{owner, shownText, shownCaption, type};
    if (kov::detail::GtkSurface* gtk = kov::detail::CurrentGtkSurface()) {
        // The callback holds box by reference, which works because Run calls it before returning,
        // ahead of the dialog's loop.
        kov::detail::GtkMessageBox::Run(
            ownerless ? nullptr : gtk->WidgetOf(owner), kov::Cp1252::ToUtf8(shownText),
            kov::Cp1252::ToUtf8(shownCaption), [&box] { TellObserver(box); });
        return IDOK;
    }
    {
        // The lock ends with this block, before the observer is told. An observer that reads or
        // clears the records would otherwise block on a mutex its own thread holds.
        std::lock_guard lock(Shown().mutex);
        Shown().boxes.push_back(box);
    }
    TellObserver(box);
    return IDOK;
}
