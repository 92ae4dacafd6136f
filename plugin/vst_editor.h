// The editor as the host sees it: a fixed 900 x 600 child window in the
// host's window, and the switchboard between the editor's controls and the
// rest of the instrument (values by group and address).
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/editor_frame.h"
#include "gui/ui_fields.h"
#include "gui/ui_head.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "gui/wnd.h"
#include "params/pi_base.h"
#include "plugin/editor_actions.h"
#include "plugin/editor_routing.h"
#include "plugin/flt_host.h"
#include "plugin/score_host.h"
#include "platform/audio_effect.h"

class CVSTSynth;
class CUIHead;
class CUIScore;

class CVSTEditor : public AEffEditor,
                   public CParamListener,
                   public CEditorFrame,
                   public CUIValues,
                   public CEditorActions,
                   public CUIMidiLearn,
                   public CUITextStore {
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 600;

    explicit CVSTEditor(CVSTSynth* plugin);
    ~CVSTEditor() override;

    bool getRect(vst::ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    // The host's idle call and the window's 50 ms timer.
    void idle() override;
    bool onKeyDown(vst::Int32 character, vst::IntPtr virtualKey, float modifier) override;

    // A value changed by someone else than its control (any thread): its
    // controls redraw at the next tick.
    void valueChanged(int part, int group, int entry) override;
    // Many values changed: re-read all controls at the next tick.
    void requestRefresh() override { refreshPending = true; }
    bool isRefreshPending() const { return refreshPending; }

    CUIHead* registry() override { return head; }
    void setValue(int space, int index, float value) override;
    float value(int space, int index) override;
    void valueText(int space, int index, char* text, int size) override;

    bool isOpen() const { return head != nullptr; }
    // Shows a page (a tab's page 0..4 or a sub-page 10..15, 20, 21) as the
    // tabs do; false when closed, a menu is open or there is no such page.
    bool showPage(int page);
    CEditorRouting& routing() { return values; }

    // What the routing asks of the window. A file dialog never blocks: the
    // first call opens it and answers false; once the user has chosen, the
    // value that asked is set again and this answers the path at once.
    // Without a window, or while another dialog is open: false.
    bool chooseFile(FileDialog kind, const char* suggestion, std::string& path) override;
    void openPreferences(int x, int y) override;
    // The wait box is on the screen when this returns: the work that follows
    // holds the thread, and with it the window's drawing.
    void showWaitBox(const char* text) override;
    void hideWaitBox() override;
    void refreshAll() override { refreshPending = true; }
    void redraw(int group, int address) override;
    void partSelected(int part) override;
    // The dialogs' OK buttons: the preferences' (3) writes the settings at
    // once; the properties' (10) has nothing left to do, its fields act as
    // they are typed.
    void registryAction(int address, float x) override;
    static constexpr int kPreferencesOk = 3;
    bool scoreAction(int) override { return false; }

    // A control's parameter menu: the next controller moved is assigned to
    // its value, or its controllers are forgotten.
    void midiLearn(int space, int index) override;
    void midiForget(int space, int index) override;

    // The name fields: the selected part's program name (system 5), the
    // bank's (6) and the project's (134).
    bool loadText(int space, int index, const char* key, char* text, int size) override;
    void storeText(int space, int index, const char* key, const char* text) override;

private:
    int address(int space, int index) const;
    void step();
    // The phoneme set menu names the sets as their files are now and ticks
    // the selected part's.
    void refreshPhonemeSetMenu();
    // The score editor of the layout (nullptr without one).
    CUIScore* scoreEditor() const;

    // A finished file dialog: the value that opened it is set again.
    void collectFileDialog();

    // The value being set, and the one a file dialog waits to set again.
    struct SetCall {
        int group = -1, address = 0;
        float x = 0;
    };
    SetCall setting, waiting;
    bool dialogWaiting = false;
    bool answerReady = false;
    FileDialog answerKind = kDialogOpenProject;
    std::string answerPath;

    CVSTSynth* plugin;
    CEditorRouting values;
    CVSTScoreHost scoreHost{*plugin, values};
    CVSTFltHost fltHost{*plugin, *this};
    vst::ERect rect{0, 0, kHeight, kWidth};
    CWnd window;
    CUnifiedDC dc;
    CUIHead* head = nullptr;
    std::atomic<bool> refreshPending{false};
    double lastTick = 0;
    bool pumping = false;
    // Voice entries changed from other threads, one bit per entry, taken
    // over by the user-interface thread at the next tick.
    static constexpr int kChangeWords = 1024 / 64;
    std::atomic<std::uint64_t> changedVoice[kChangeWords] = {};
    std::atomic<bool> changedOther{false};
};
