// The joystick configuration dialog: both axis records side by side, written back only on OK.
#pragma once

#include <string>

#include "core/whole_number_text.h"
#include "platform/types.h"

// The dialog procedure of the template "ConfigDialog", run modally by the configuration command.
// The creation value of WM_INITDIALOG is the controller handle in its low 16 bits: the axis
// lists offer one entry per axis of that controller (from KtxGetConfiguration through the bound
// motion library; none when the call fails and leaves the record as it was). The fields show
// gState.xAxis and gState.yAxis. Commands act only with notification code 0: OK reads every
// field into both records and ends the dialog with 1; Cancel (also Esc and the close box) ends
// it with 0 and leaves the records as they were; a click on a flip box turns its mark over;
// Help asks the help engine for the keyword "joystick settings" and leaves the dialog open.
// Answers TRUE for WM_INITDIALOG and every WM_COMMAND, FALSE for every other message.
INT_PTR CALLBACK ConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A speed or travel field shows its value as WholeNumberText writes it.
