// The one way a file error reaches the user during the run: the "DOS ERROR" box with the text
// of its code and an Ok button.
#pragma once

namespace kavel {

// Shows "DOS ERROR" and fileErrorText(code), button "    Ok    "; waits for the answer.
// A code of 0 shows nothing.
void showDosError(int code);

}  // namespace kavel
