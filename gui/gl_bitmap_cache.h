// The skin: every bitmap resource, decoded once per process the first time
// it is asked for (any thread), and kept until the process ends. Making a
// cache object costs nothing: a plug-in whose editor never draws decodes
// no bitmap.
#pragma once

#include "gui/skin_ids.h"

class CGLBitmap;

class CGLBitmapCache {
public:
    // The bitmap of a resource id (gui/skin_ids.h); an empty bitmap, which
    // draws nothing, when the id has none.
    const CGLBitmap& bitmap(int id) const;
    // Background b (0..9, others as 0), left or right 450 x 600 half.
    const CGLBitmap& background(int b, bool right) const;
    // Font image 0..3 (others as 0).
    const CGLBitmap& font(int n) const;
    // How many bitmaps this process has decoded so far.
    static int decoded();

    // ---- Named images (sizes and frame layouts in gui/skin_ids.h).
    enum class Knob { kLarge, kSmall, kMini };
    // 128-frame grey strip and its mask, for the masked blit.
    const CGLBitmap& knob(Knob k) const { return bitmap(knobId(k)); }
    const CGLBitmap& knobMask(Knob k) const { return bitmap(knobId(k) + 1); }
    const CGLBitmap& sliderTrack() const { return bitmap(skin::kSliderTrack); }
    const CGLBitmap& sliderHandle() const { return bitmap(skin::kSliderHandle); }
    const CGLBitmap& modWheel() const { return bitmap(skin::kModWheel); }
    const CGLBitmap& levelMeter() const { return bitmap(skin::kLevelMeter); }
    const CGLBitmap& transport() const { return bitmap(skin::kTransport); }
    // Two-state images: the "on" image follows its "off" image.
    const CGLBitmap& button(bool on) const { return pair(skin::kButtonOff, on); }
    const CGLBitmap& monoButton(bool on) const { return pair(skin::kMonoButtonOff, on); }
    const CGLBitmap& check(bool on) const { return pair(skin::kCheckOff, on); }
    const CGLBitmap& tab(bool on) const { return pair(skin::kTabOff, on); }
    const CGLBitmap& nextProgram(bool on) const { return pair(skin::kNextProgramOff, on); }
    const CGLBitmap& prevProgram(bool on) const { return pair(skin::kPrevProgramOff, on); }
    const CGLBitmap& reloadProgram(bool on) const { return pair(skin::kReloadProgramOff, on); }
    const CGLBitmap& panic(bool on) const { return pair(skin::kPanicOff, on); }
    const CGLBitmap& recorderStop(bool on) const { return pair(skin::kRecStopOff, on); }
    const CGLBitmap& recorderPause(bool on) const { return pair(skin::kRecPauseOff, on); }
    const CGLBitmap& recorderRecord(bool on) const { return pair(skin::kRecRecordOff, on); }
    const CGLBitmap& saveButton(bool on) const { return pair(skin::kSaveButtonOff, on); }
    const CGLBitmap& cancelButton(bool on) const { return pair(skin::kCancelButtonOff, on); }
    const CGLBitmap& commandButton(bool on) const { return pair(skin::kCommandButtonOff, on); }
    const CGLBitmap& fileMenuButton(bool on) const { return pair(skin::kFileMenuOff, on); }
    const CGLBitmap& smallButton(bool on) const { return pair(skin::kButtonSmallOff, on); }
    const CGLBitmap& wideButton(bool on) const { return pair(skin::kButtonWideOff, on); }
    const CGLBitmap& whiteKey(bool down) const { return pair(skin::kKeyWhite, down); }
    const CGLBitmap& blackKey(bool down) const { return pair(skin::kKeyBlack, down); }
    const CGLBitmap& closeBox(bool hover) const { return pair(skin::kCloseBox, hover); }
    const CGLBitmap& toolbar(bool active) const { return pair(skin::kToolbarOff, active); }
    // Field grounds.
    const CGLBitmap& spinField(bool focused) const { return pair(skin::kSpinField, focused); }
    const CGLBitmap& infoField() const { return bitmap(skin::kInfoField); }
    const CGLBitmap& bigInfoField() const { return bitmap(skin::kBigInfoField); }
    const CGLBitmap& editField() const { return bitmap(skin::kEditField); }
    const CGLBitmap& editFieldBig() const { return bitmap(skin::kEditFieldBig); }
    const CGLBitmap& selectionField() const { return bitmap(skin::kSelectionField); }
    const CGLBitmap& selectionArrow() const { return bitmap(skin::kSelectionArrow); }
    const CGLBitmap& selectionRect() const { return bitmap(skin::kSelectionRect); }
    const CGLBitmap& circularSelector() const { return bitmap(skin::kCircularSelector); }
    // Panel header bars (32-bit, for the alpha blit).
    const CGLBitmap& panelTop() const { return bitmap(skin::kPanelTop); }
    const CGLBitmap& panelSide() const { return bitmap(skin::kPanelSide); }
    const CGLBitmap& panelCorner() const { return bitmap(skin::kPanelCorner); }
    // Scrollbars: arrows 0 left, 1 right, 2 up, 3 down (others as 0).
    const CGLBitmap& scrollTrack(bool vertical) const { return bitmap(vertical ? skin::kScrollTrackV : skin::kScrollTrackH); }
    const CGLBitmap& scrollThumb(bool vertical) const { return bitmap(vertical ? skin::kScrollThumbV : skin::kScrollThumbH); }
    const CGLBitmap& scrollArrow(int dir) const { return bitmap(skin::kScrollLeft + (dir >= 0 && dir < 4 ? dir : 0)); }
    const CGLBitmap& scrollCorner() const { return bitmap(skin::kScrollCorner); }
    // Menus, dialogs and boxes.
    const CGLBitmap& menuArrow() const { return bitmap(skin::kMenuArrow); }
    const CGLBitmap& menuTick() const { return bitmap(skin::kMenuTick); }
    const CGLBitmap& dialogGround() const { return bitmap(skin::kDialogGround); }
    const CGLBitmap& aboutBox() const { return bitmap(skin::kAboutBox); }
    const CGLBitmap& waitBox() const { return bitmap(skin::kWaitBox); }
    const CGLBitmap& logo() const { return bitmap(skin::kLogo); }
    // Editor grounds and score pieces.
    const CGLBitmap& scoreGround() const { return bitmap(skin::kScoreGround); }
    const CGLBitmap& partialEditorGround() const { return bitmap(skin::kPartialEditorGround); }
    const CGLBitmap& filterEditorGround() const { return bitmap(skin::kFilterEditorGround); }
    const CGLBitmap& bandEditorGround() const { return bitmap(skin::kBandEditorGround); }
    const CGLBitmap& songPosition() const { return bitmap(skin::kSongPosition); }
    const CGLBitmap& loopMarkers() const { return bitmap(skin::kLoopMarkers); }
    // The background's pictures: chosen page tab (0..4), selected part tab
    // (0..7); others as 0.
    const CGLBitmap& pagePicture(int page) const {
        return bitmap(skin::pagePicture(page >= 0 && page < skin::kPageTabs ? page : 0));
    }
    const CGLBitmap& partPicture(int part) const {
        return bitmap(skin::partPicture(part >= 0 && part < skin::kParts ? part : 0));
    }
    const CGLBitmap& partActivity() const { return bitmap(skin::kPartActivity); }

private:
    static int knobId(Knob k) {
        return k == Knob::kLarge ? skin::kKnobLarge : k == Knob::kSmall ? skin::kKnobSmall : skin::kKnobMini;
    }
    const CGLBitmap& pair(int offId, bool on) const { return bitmap(offId + (on ? 1 : 0)); }
};
