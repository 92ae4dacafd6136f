// Project files (".qlp": the bank chunk behind a bank file header) and voice
// preset files (".qlv": the preset chunk behind a program file header).
//
// A file that cannot be read whole (cut short, a damaged model or score) is
// refused before anything of it applies; why, when given, receives the
// reason ("No such file or directory", "it ends inside the phoneme model of
// part 3", ...). Files are written beside their path and moved over it only
// when complete.
#pragma once

#include <string>

class CVSTSynth;

class CProjectFile {
public:
    static constexpr int kProjectHeader = 160;
    static constexpr int kVoiceHeader = 60;

    // "Default.qlp" from the installation folder; the output stays as it is.
    static bool loadDefault(CVSTSynth& synth);
    // The whole state; the output is muted while it loads.
    static bool loadProject(CVSTSynth& synth, const char* path, std::string* why = nullptr);
    static bool saveProject(CVSTSynth& synth, const char* path, std::string* why = nullptr);
    // A program and its phoneme model into the selected part / part p.
    static bool loadVoice(CVSTSynth& synth, const char* path, std::string* why = nullptr);
    static bool loadVoiceIntoPart(CVSTSynth& synth, const char* path, int part, std::string* why = nullptr);
    static bool saveVoice(CVSTSynth& synth, const char* path, std::string* why = nullptr);
};
