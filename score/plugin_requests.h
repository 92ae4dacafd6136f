// What the MIDI input asks of the plug-in that holds it, without knowing
// the plug-in: the plug-in implements it.
#pragma once

class CPluginRequests {
public:
    // A program change: the part plays the program from now on, its values
    // delivered to the engine and the editor told.
    virtual void assignProgram(int part, int program) = 0;

protected:
    ~CPluginRequests() = default;
};
