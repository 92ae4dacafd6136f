// What the value routing asks of the editor window around it: file
// dialogs, the preferences dialog, the wait box, redraws and refreshes of
// controls, and the actions that belong to the control registry and the
// score editor. The editor implements it; without one (no window yet) the
// routing skips these steps.
#pragma once

#include <string>

class CEditorActions {
public:
    enum FileDialog {
        kDialogSaveVoice,    // voice preset, save
        kDialogLoadVoice,    // voice preset, open
        kDialogOpenProject,
        kDialogSaveProject,  // save as
        kDialogMidiFile,     // MIDI file import
        kDialogWaveFile,     // wave recorder target
        kDialogPhonemeSet,   // phoneme data file into the selected part's model
        kDialogTuning,       // tuning file for the selected part
    };

    // Asks the user for a file; false when cancelled or a dialog is open.
    // suggestion is the name offered (may be empty). An editor whose
    // dialogs do not block answers false at first and asks again with the
    // same call once the user has chosen.
    virtual bool chooseFile(FileDialog kind, const char* suggestion, std::string& path) = 0;
    virtual void openPreferences(int x, int y) = 0;
    virtual void showWaitBox(const char* text) = 0;
    virtual void hideWaitBox() = 0;
    // Every control re-reads its value and is redrawn.
    virtual void refreshAll() = 0;
    // The controls bound to one value are redrawn.
    virtual void redraw(int group, int address) = 0;
    // The editor shows another part (tabs, score editor).
    virtual void partSelected(int part) = 0;
    // A control registry action (group 53): the address says which.
    virtual void registryAction(int address, float x) = 0;
    // The score editor's action for the current program; true when the score
    // changed.
    virtual bool scoreAction(int program) = 0;

protected:
    ~CEditorActions() = default;
};
