#include "plugin/vst_editor.h"

#include <cstdio>

#include "editors/ui_flt_editor.h"
#include "editors/ui_partial_editor.h"
#include "editors/ui_score.h"
#include "editors/ui_wave_editor.h"
#include "files/global_data.h"
#include "gui/ui_background.h"
#include "gui/ui_dialog.h"
#include "gui/ui_factory.h"
#include "gui/ui_head.h"
#include "gui/ui_menu_resource.h"
#include "params/midi_assign.h"
#include "platform/paths.h"
#include "plugin/vst_synth.h"
#include "score/midi.h"
#include "support/clock.h"

CVSTEditor::CVSTEditor(CVSTSynth* owner) : AEffEditor(owner), plugin(owner), values(*owner, this) {
    plugin->setWaveRecorder(&values.recorder());
}

// The plug-in's base deletes its editor after the plug-in itself is gone,
// whose processing (the recorder's only other user) has ended with it: no
// call back into it here.
CVSTEditor::~CVSTEditor() { close(); }

bool CVSTEditor::getRect(vst::ERect** r) {
    if (!r) return false;
    *r = &rect;
    return true;
}

bool CVSTEditor::open(void* parentWindow) {
    if (head) close();
    AEffEditor::open(parentWindow);
    if (!window.create(0, 0, kWidth, kHeight, parentWindow, this)) {
        parent = nullptr;
        return false;
    }
    dc.init(&window);
    // The look a musician chose last time: the settings' colour effect and
    // background, then whatever another editor of this process chose since.
    static bool lookRead = false;
    if (!lookRead) {
        lookRead = true;
        dc.setColorEffect(int(globalData().colourEffect));
        dc.setBackground(int(globalData().background));
    }
    head = new CUIHead(&dc, this);
    head->setWindow(&window);
    head->setMidiLearn(this);
    head->setNameStore(this);
    // The controls from the layout; without one the background alone. The
    // score editor lives above the drawing layer: its maker comes from here.
    setControlMaker("SCOR", [] { return static_cast<CUIObject*>(new CUIScore); });
    setControlMaker("PEDT", [] { return static_cast<CUIObject*>(new CUIPartialEditor); });
    setControlMaker("WEDT", [] { return static_cast<CUIObject*>(new CUIWaveEditor); });
    setControlMaker("FEDI", [] { return static_cast<CUIObject*>(new CUIFltEditor); });
    if (!head->load() || !head->count()) head->add(new CUIBackground);
    if (CUIScore* score = scoreEditor()) {
        score->attach(&scoreHost);
        score->state().part = plugin->getPrograms().selectedPart;
    }
    for (CUIObject* c = head->head(); c; c = c->next)
        if (auto* filter = dynamic_cast<CUIFltEditor*>(c)) filter->attach(&fltHost);
    refreshPhonemeSetMenu();
    head->redrawAll();
    refreshPending = false;
    changedOther = false;
    for (auto& w : changedVoice) w = 0;
    lastTick = CClock::now();
    window.startTimer(1, 50);
    return true;
}

void CVSTEditor::close() {
    window.close();
    if (head) {
        values.recorderIdle();  // what the host played until now reaches the file
        // A dialog still open is dropped with the window: nothing is set.
        plugin->fileDialogs().cancel();
        dialogWaiting = answerReady = false;
        globalData().colourEffect = dc.colorEffect();
        globalData().background = dc.background();
        dc.free();
        delete head;
        head = nullptr;
    }
    AEffEditor::close();
}

void CVSTEditor::idle() {
    // The recording goes on with the window closed: it is written whenever
    // the host calls.
    values.recorderIdle();
    if (!head) return;
    // The host's idle call handles the window's events, whose timer comes
    // back here; the step itself runs at most every 50 ms.
    if (!pumping) {
        pumping = true;
        window.pump();
        pumping = false;
        if (!head) return;  // the window's events may have closed us
    }
    step();
    if (head) collectFileDialog();
}

void CVSTEditor::collectFileDialog() {
    FileDialog kind;
    std::string path;
    if (!plugin->fileDialogs().poll(kind, path) || !dialogWaiting) return;
    dialogWaiting = false;
    answerReady = true;
    answerKind = kind;
    answerPath = std::move(path);
    const SetCall call = waiting;
    setValue(call.group, call.address, call.x);
    // An answer the command did not ask for again is not kept for another.
    answerReady = false;
    answerPath.clear();
}

void CVSTEditor::step() {
    const double now = CClock::now();
    if (now - lastTick <= 0.05) return;
    lastTick = now;
    if (refreshPending.exchange(false)) {
        // A load, paste or program change may have brought another set.
        refreshPhonemeSetMenu();
        head->requestRefresh();
    } else if (changedOther.exchange(false)) {
        head->requestRefresh();
    } else {
        for (int w = 0; w < kChangeWords; ++w) {
            std::uint64_t bits = changedVoice[w].exchange(0);
            while (bits) {
                const int b = __builtin_ctzll(bits);
                bits &= bits - 1;
                head->controlChanged(kGroupVoice, w * 64 + b);
            }
        }
    }
    head->tick();
}

void CVSTEditor::refreshPhonemeSetMenu() {
    const int part = plugin->getPrograms().selectedPart;
    if (part >= 0 && part < 8) CUIMenuResource::refreshPhonemeSets(plugin->getParameters().phonemes[part].setNumber);
}

void CVSTEditor::valueChanged(int part, int group, int entry) {
    (void)part;
    if (group == kGroupVoice && entry >= 0 && entry < 64 * kChangeWords)
        changedVoice[entry / 64].fetch_or(std::uint64_t(1) << (entry % 64));
    else
        changedOther = true;
}

// Keys reach the editor through its own window; the host's copy is taken.
bool CVSTEditor::onKeyDown(vst::Int32, vst::IntPtr, float) { return true; }

// A voice binding without a part (the voice pages' controls) is the
// selected part's; the mixer's carry their part themselves.
int CVSTEditor::address(int space, int index) const {
    if (space != kEditorVoice || index < 0 || index >= CEditorRouting::kPartStride) return index;
    return index + plugin->getPrograms().selectedPart * CEditorRouting::kPartStride;
}

void CVSTEditor::setValue(int space, int index, float x) {
    index = address(space, index);
    setting = {space, index, x};
    values.set(space, index, x);
}
float CVSTEditor::value(int space, int index) { return values.get(space, address(space, index)); }
void CVSTEditor::valueText(int space, int index, char* text, int size) {
    if (size > 0) values.text(space, address(space, index), text, size_t(size));
}

bool CVSTEditor::showPage(int page) {
    const bool exists = (page >= 0 && page <= 4) || page == 10 || page == 20 || page == 21;
    if (!head || !exists || head->menuIsOpen()) return false;
    if (page != head->currentPage()) {
        head->setCurrentPage(page);
        head->redrawAll();
    }
    return true;
}

bool CVSTEditor::chooseFile(FileDialog kind, const char* suggestion, std::string& path) {
    if (answerReady && answerKind == kind) {
        answerReady = false;
        path = std::move(answerPath);
        answerPath.clear();
        return true;
    }
    if (!head || answerReady || !plugin->fileDialogs().start(kind, suggestion, head)) return false;
    waiting = setting;
    dialogWaiting = true;
    return false;
}

void CVSTEditor::openPreferences(int x, int y) {
    if (head) head->openDialog(CISystemPreferences::kDialog, x, y, &head->preferences());
}

void CVSTEditor::showWaitBox(const char* text) {
    if (!head) return;
    head->hideWaitBox();  // a new message replaces the one shown
    head->toggleWaitBox(text);
}

void CVSTEditor::hideWaitBox() {
    if (head) head->hideWaitBox();
}

void CVSTEditor::registryAction(int address, float x) {
    if (address == kPreferencesOk && x > 0) globalData().write(platform::settingsFile());
}

void CVSTEditor::redraw(int group, int address) {
    if (head) head->controlChanged(group, address);
}

void CVSTEditor::partSelected(int part) {
    if (head) head->setSelectedPart(part);
    if (CUIScore* score = scoreEditor(); score && score->state().part != part) {
        score->blur();
        score->state().part = part;
        score->invalidate();
    }
}

CUIScore* CVSTEditor::scoreEditor() const {
    if (!head) return nullptr;
    for (CUIObject* c = head->head(); c; c = c->next)
        if (auto* score = dynamic_cast<CUIScore*>(c)) return score;
    return nullptr;
}

namespace {
// Voice and mixer addresses carry the part; the assignment table holds the
// entry alone.
int assignedEntry(int space, int index) { return space == 0 || space == 1 ? index % CEditorRouting::kPartStride : index; }
}  // namespace

void CVSTEditor::midiLearn(int space, int index) {
    if (CMIDI* midi = plugin->getMidi()) midi->assignment.learn(space, assignedEntry(space, index));
}

void CVSTEditor::midiForget(int space, int index) { CMIDIAssign::forget(space, assignedEntry(space, index)); }

namespace {
constexpr int kProgramName = 5, kBankName = 6, kProjectName = 134;
}  // namespace

bool CVSTEditor::loadText(int space, int index, const char*, char* text, int size) {
    if (space != kGroupSystem || !text || size <= 0) return false;
    if (index != kProgramName && index != kBankName && index != kProjectName) return false;
    values.text(space, index, text, size_t(size));
    return true;
}

void CVSTEditor::storeText(int space, int index, const char*, const char* text) {
    if (space != kGroupSystem || !text) return;
    CVSTProgram& programs = plugin->getPrograms();
    if (index == kProgramName) {
        const int part = programs.selectedPart;
        const int program = part >= 0 && part < 8 ? programs.partProgram[part] : -1;
        if (program < 0) return;
        programs.setName(program, text);
        plugin->updateDisplay();  // the host's program list shows the name
    } else if (index == kBankName) {
        std::snprintf(programs.bankName, sizeof programs.bankName, "%s", text);
    } else if (index == kProjectName) {
        std::snprintf(programs.projectName, sizeof programs.projectName, "%s", text);
    } else {
        return;
    }
    refreshPending = true;  // every control showing the name follows
}
