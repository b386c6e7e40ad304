/*
 * Drives a board's animations as one, passing each show or hide on to three lists: rectangles,
 * images and controls. Awake prepares the items and leaves the board hidden. isShown records the
 * last request for the whole board and changes at once, without waiting for animations to finish.
 * The controls can also be hidden by themselves, which leaves isShown alone.
 */
#include "flow/BoardAnim.h"

#include "flow/GuiImageAnim.h"
#include "flow/GuiRectAnim.h"

namespace Brivo {

namespace {

// Calls `f` on each item that still resolves; empty references are skipped, so a list may have
// gaps.
template <class T, class F>
void ForEach(const std::vector<engine::Ref<T>>& items, F&& f) {
    for (const auto& item : items)
        if (T* p = item.get())
            f(*p);
}

}  // namespace

void BoardAnim::Awake() {
    // The flags are set before the hiding below, so that the first hide already runs with them.
    ForEach(guiRectAnims, [](GuiRectAnim& a) { a.disableObjectOnHide = true; });
    ForEach(guiImageAnims, [](GuiImageAnim& a) { a.disableObjectOnHide = true; });
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.disableObjectOnHide = true; });
    HideImmediately();
}

void BoardAnim::Show() {
    isShown = true;
    ForEach(guiRectAnims, [](GuiRectAnim& a) { a.Show(); });
    ForEach(guiImageAnims, [](GuiImageAnim& a) { a.Show(); });
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.Show(); });
}

void BoardAnim::Hide() {
    isShown = false;
    ForEach(guiRectAnims, [](GuiRectAnim& a) { a.Hide(); });
    ForEach(guiImageAnims, [](GuiImageAnim& a) { a.Hide(); });
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.Hide(); });
}

void BoardAnim::ShowWithoutAnim() {
    isShown = true;
    ForEach(guiRectAnims, [](GuiRectAnim& a) { a.ShowImmediately(); });
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.ShowImmediately(); });
    ForEach(guiImageAnims, [](GuiImageAnim& a) { a.ShowWithoutAnim(); });
}

void BoardAnim::HideImmediately() {
    isShown = false;
    ForEach(guiRectAnims, [](GuiRectAnim& a) { a.HideImmediately(); });
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.HideImmediately(); });
    // The dimmers fade out even here.
    ForEach(guiImageAnims, [](GuiImageAnim& a) { a.Hide(); });
}

// Only the controls go; the board still counts as shown, and the next Show brings them back.
void BoardAnim::HideControls() {
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.Hide(); });
}

void BoardAnim::HideControlsImmediately() {
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.HideImmediately(); });
}

// The images stay as they are while isShown turns false; a later Hide or HideImmediately still
// fades them out, as neither checks isShown first.
void BoardAnim::HideWithoutDimmers() {
    isShown = false;
    ForEach(guiRectAnims, [](GuiRectAnim& a) { a.Hide(); });
    ForEach(controllsAnims, [](GuiRectAnim& a) { a.Hide(); });
}

}  // namespace Brivo
