// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wizard's pages as one table, in the side menu's order: the step's
// number (the value the window's step takes, and the one the step label
// shows), the caption of its side menu entry and page label, the entry's
// name and icon, and whether the navigation bar shows with it. The analysis
// log's number is 6: its entry sits below a separator, where a fifth page
// once was, and the number has always been 6.
#include <QStyle>
#include <array>

namespace quillon {

struct TWizardStep {
  int Number;
  const char* Caption;
  const char* EntryName;  // objectName of the side menu entry
  QStyle::StandardPixmap Icon;
  bool Navigation;  // the navigation bar shows; "Next" and "Previous" may lead on
};

// 0: no page (the start screen, or the progress panel of a run).
constexpr int StartScreenStep = 0;

inline constexpr std::array<TWizardStep, 5> WizardSteps = {{
    {1, "Input data", "SideMenuItem1", QStyle::SP_DialogOpenButton, true},
    {2, "Configuration", "SideMenuItem2", QStyle::SP_FileDialogDetailedView, true},
    {3, "Mixture model", "SideMenuItem3", QStyle::SP_FileDialogContentsView, true},
    {4, "Filtered data", "SideMenuItem4", QStyle::SP_FileDialogListView, true},
    {6, "Analysis Log", "SideMenuLog", QStyle::SP_FileDialogInfoView, false},
}};

// The position of step number in WizardSteps; -1 for the start screen and
// numbers of no step.
int WizardStepIndex(int number);
// The step "Next  >>" leads to from number: the next page of the wizard's
// row (the log is none of it); number itself where there is none.
int NextWizardStep(int number);
// The step "<<  Previous" leads back to; number itself where there is none.
int PreviousWizardStep(int number);

}  // namespace quillon
