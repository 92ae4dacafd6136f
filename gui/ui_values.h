// How controls read and change values: by parameter space and index,
// normalized to 0..1, through the editor (which routes them to parameters,
// mixer, master, transport and commands).
#pragma once

class CUIValues {
public:
    virtual ~CUIValues() = default;
    virtual void setValue(int space, int index, float value) = 0;
    virtual float value(int space, int index) = 0;
    // The value's display text, at most size - 1 characters.
    virtual void valueText(int space, int index, char* text, int size) = 0;
};
