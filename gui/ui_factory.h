// The layout's factory: turns each line of the layout text into a control.
// A line is
//   "CODE TLBR top left bottom right POS x y PAR space index extra
//    PG page DLG dialog LAY layer L$label$"
// in fixed columns; CODE selects the control's class.
#pragma once

#include <cstddef>

class CUIObject;

// A new control for a four-character type code (the first four characters
// of `code`), at its default place and size; nullptr for an unknown code.
CUIObject* createControl(const char* code);

// Controls of the layers above the drawing layer (the editors) are made
// through a maker their owner registers for a code; the code loads as a
// placeholder while none is registered. A null maker removes it.
using ControlMaker = CUIObject* (*)();
void setControlMaker(const char* code, ControlMaker make);

// Reads the rest of a layout line after the code into the control. Fields
// after the first that does not match keep the control's defaults; the
// label is cut to 31 characters; a rectangle given the wrong way round is
// put right. Answers the number of fields read (13 for a full line).
int readLayoutLine(CUIObject& control, const char* line);
