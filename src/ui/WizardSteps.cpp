// SPDX-License-Identifier: GPL-3.0-or-later
#include "WizardSteps.h"

namespace quillon {

int WizardStepIndex(int number) {
  for (std::size_t i = 0; i < WizardSteps.size(); ++i)
    if (WizardSteps[i].Number == number) return static_cast<int>(i);
  return -1;
}

int NextWizardStep(int number) {
  const int index = WizardStepIndex(number);
  if (index < 0 || index + 1 >= static_cast<int>(WizardSteps.size())) return number;
  const TWizardStep& next = WizardSteps[static_cast<std::size_t>(index) + 1];
  // The log has Navigation false, so step 4 returns 4 instead of leading on to 6.
  return next.Navigation ? next.Number : number;
}

int PreviousWizardStep(int number) {
  const int index = WizardStepIndex(number);
  // Covers the first page, numbers of no step, and the log, which has no way back: 6 returns 6,
  // while 3 returns 2.
  if (index <= 0 || !WizardSteps[static_cast<std::size_t>(index)].Navigation) return number;
  return WizardSteps[static_cast<std::size_t>(index) - 1].Number;
}

}  // namespace quillon
