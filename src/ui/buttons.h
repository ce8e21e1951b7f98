// The labels of the buttons many dialogs share, ten columns each (see askDialog). A label only
// one dialog has stays beside that dialog.
#pragma once

#include <string_view>

namespace kavel {

constexpr std::string_view kOkButton = "    Ok    ";
constexpr std::string_view kYesButton = "   Yes    ";
constexpr std::string_view kNoButton = "    No    ";
constexpr std::string_view kAbortButton = "  Abort   ";
// The same word one column further right, as the editor's quit question, the area-scan
// question and the translation stamp question show it.
constexpr std::string_view kAbortButtonRight = "   Abort  ";
constexpr std::string_view kContinueButton = " Continue ";
constexpr std::string_view kReEnterButton = " Re-Enter ";
constexpr std::string_view kUseItButton = "  Use it  ";
constexpr std::string_view kDontButton = "  Don't   ";
constexpr std::string_view kSaveButton = "   Save   ";
constexpr std::string_view kDontSaveButton = "Don't Save";
constexpr std::string_view kCurrentButton = " Current  ";
constexpr std::string_view kMarkedButton = "  Marked  ";
constexpr std::string_view kUnMarkedButton = " UnMarked ";

}  // namespace kavel
