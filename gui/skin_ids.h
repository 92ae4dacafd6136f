// Bitmap resource ids of the skin that the drawing layer itself needs; the
// bitmap cache names the rest.
#pragma once

namespace skin {

constexpr int kBackgrounds = 10;
// Background b (0..9) is stored as two 450 x 600 halves.
constexpr int backgroundLeft(int b) { return 1 + 2 * b; }
constexpr int backgroundRight(int b) { return 2 + 2 * b; }
// Font images 0..3 (fonts 0..2: four quarter-pixel phase rows of 10-pixel
// cells for codes 32..126; font 3: one row, codes 32..255).
constexpr int font(int n) { return 21 + n; }
// Metric tables (ResourceType::kFontMetrics) of fonts 0..3: by font number.
constexpr int fontMetrics(int n) { return n; }
// Ids from here on belong to the bitmap cache's own list.
constexpr int kFirstCacheId = 25;
constexpr int kBitmapCount = 125;

// ---- The bitmap cache's images. Film strips hold their frames side by
// side, frame 0 at the left. "Mask" images pair with the grey image before
// them for the masked blit (8-bit each; the mask is the weight the
// destination keeps). Panel bars are 32-bit for the alpha blit.
// Knobs: 128-frame strips; frame widths 42, 32 and 21 (the control sizes).
constexpr int kKnobLarge = 25;
constexpr int kKnobLargeMask = 26;
constexpr int kKnobSmall = 27;  // draws its own value arc (the small knob has none drawn)
constexpr int kKnobSmallMask = 28;
constexpr int kKnobMini = 29;
constexpr int kKnobMiniMask = 30;
constexpr int kKnobFrames = 128;
// Slider: 42 x 144 track (128-pixel travel) and its handle.
constexpr int kSliderTrack = 31;
constexpr int kSliderHandle = 32;
// Modulation wheel: 128 frames of 12 x 50.
constexpr int kModWheel = 33;
// Level meter: 24 frames of 11 x 49.
constexpr int kLevelMeter = 34;
constexpr int kMeterFrames = 24;
// Transport bar: two 225 x 20 frames, idle then lit; seven 32-pixel buttons
// (to start, wind back, wind forward, to end, loop, stop, play).
constexpr int kTransport = 35;
// Buttons, off then on.
constexpr int kButtonOff = 36;
constexpr int kButtonOn = 37;
constexpr int kMonoButtonOff = 38;  // momentary command button
constexpr int kMonoButtonOn = 39;
constexpr int kCheckOff = 40;
constexpr int kCheckOn = 41;
constexpr int kTabOff = 42;
constexpr int kTabOn = 43;
constexpr int kNextProgramOff = 44;  // momentary buttons with their own pictures
constexpr int kNextProgramOn = 45;
constexpr int kPrevProgramOff = 46;
constexpr int kPrevProgramOn = 47;
constexpr int kReloadProgramOff = 48;
constexpr int kReloadProgramOn = 49;
constexpr int kPanicOff = 50;
constexpr int kPanicOn = 51;
constexpr int kRecStopOff = 52;  // wave recorder
constexpr int kRecStopOn = 53;
constexpr int kRecPauseOff = 54;
constexpr int kRecPauseOn = 55;
constexpr int kRecRecordOff = 56;
constexpr int kRecRecordOn = 57;
constexpr int kSaveButtonOff = 58;  // dialog buttons
constexpr int kSaveButtonOn = 59;
constexpr int kCancelButtonOff = 60;
constexpr int kCancelButtonOn = 61;
constexpr int kCommandButtonOff = 62;
constexpr int kCommandButtonOn = 63;
constexpr int kFileMenuOff = 64;
constexpr int kFileMenuOn = 65;
constexpr int kButtonSmallOff = 66;
constexpr int kButtonSmallOn = 67;
constexpr int kButtonWideOff = 68;
constexpr int kButtonWideOn = 69;
// Text field grounds.
constexpr int kSpinField = 70;
constexpr int kSpinFieldFocused = 71;
constexpr int kInfoField = 72;
constexpr int kBigInfoField = 73;
constexpr int kEditField = 74;
constexpr int kEditFieldBig = 75;
constexpr int kSelectionField = 76;
constexpr int kSelectionArrow = 77;
constexpr int kCircularSelector = 78;
// Panel header: top bar, left bar, corner (32-bit).
constexpr int kPanelTop = 79;
constexpr int kPanelSide = 80;
constexpr int kPanelCorner = 81;
// Scrollbars.
constexpr int kScrollTrackH = 82;
constexpr int kScrollThumbH = 83;
constexpr int kScrollTrackV = 84;
constexpr int kScrollThumbV = 85;
constexpr int kScrollLeft = 86;
constexpr int kScrollRight = 87;
constexpr int kScrollUp = 88;
constexpr int kScrollDown = 89;
// Menus and dialogs.
constexpr int kMenuArrow = 90;  // 10 x 10
constexpr int kMenuTick = 91;   // 10 x 10
constexpr int kCloseBox = 92;
constexpr int kCloseBoxHover = 93;
constexpr int kDialogGround = 94;
constexpr int kAboutBox = 95;
constexpr int kWaitBox = 96;
// Editor grounds.
constexpr int kScoreGround = 97;  // 720 x 507
constexpr int kPartialEditorGround = 98;
constexpr int kFilterEditorGround = 99;
constexpr int kBandEditorGround = 100;
// On-screen keyboard keys, up then down.
constexpr int kKeyWhite = 101;
constexpr int kKeyWhiteDown = 102;
constexpr int kKeyBlack = 103;
constexpr int kKeyBlackDown = 104;
// The background's pictures: the chosen page's tab (pages 0..4) and the
// selected part's tab (parts 0..7), each drawn over its place on the ground.
constexpr int kPageTabs = 5;
constexpr int kParts = 8;
constexpr int pagePicture(int page) { return 105 + page; }
constexpr int partPicture(int part) { return 110 + part; }
// Score editor toolbar: eleven 21 x 20 pictures side by side (select, pen,
// eraser, copy, paste, undo, snap, follow, note view, pitch view, vibrato
// view), idle and active.
constexpr int kToolbarOff = 118;
constexpr int kToolbarOn = 119;
constexpr int kPartActivity = 120;  // small lamp: a part's MIDI channel is active
constexpr int kSelectionRect = 121;
constexpr int kLogo = 122;
constexpr int kSongPosition = 123;  // ruler marker
constexpr int kLoopMarkers = 124;   // loop start and end markers side by side
constexpr int kScrollCorner = 125;
static_assert(kScrollCorner == kBitmapCount, "every id up to the count is named once");

}  // namespace skin
