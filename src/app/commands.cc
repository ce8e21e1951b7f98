#include "app/commands.h"

#include "compose/change_message.h"
#include "compose/compose_commands.h"
#include "compose/forward_commands.h"
#include "compose/maintenance_commands.h"
#include "output/export_commands.h"
#include "output/store.h"
#include "output/string_search.h"
#include "editor/cipher.h"
#include "reader/message_info.h"
#include "reader/reader_commands.h"
#include "reader/translation_commands.h"
#include "ui/help_viewer.h"
#include "ui/shell.h"
#include "ui/keys.h"

namespace kavel {

namespace {

// The menu's rows in its order (a row without a command is a heading), then the further keys.
const ReaderCommand kReaderCommands[] = {
    {" Help System      CtrlF1 ", kCtrlF1, [](ReaderState&) { ShowHelp(); }},
    {" Quit               ALTX ", kAltX, quitCommand},
    {" Dos Shell      ShiftF10 ", kShiftF10, [](ReaderState&) { DosShell(); }},
    {" ------ Movement ------- ", 0, nullptr},
    {" Next Msg       RightArr ", kRight, nextMessageCommand},
    {" Prev Msg        LeftArr ", kLeft, previousMessageCommand},
    {" First Msg          Home ", kHome, firstMessageCommand},
    {" Last Msg            End ", kEnd, lastMessageCommand},
    {" Read Original        F7 ", kF7, readOriginalCommand},
    {" Read Reply           F8 ", kF8, readReplyCommand},
    {" Next UnRead       AltF7 ", kAltF7, nextUnreadCommand},
    {" Next To Sysop     AltF8 ", kAltF8, nextToSysopCommand},
    {" Next Marked      CtrlF7 ", kCtrlF7, nextMarkedCommand},
    {" Goto Msg #           F6 ", kF6, gotoCommand},
    {" ---- Area Commands ---- ", 0, nullptr},
    {" Change Area          F5 ", kF5, changeAreaCommand},
    {" List Messages     AltF6 ", kAltF6, messageListCommand},
    {" Scan Areas       CtrlF5 ", kCtrlF5, scanAreasCommand},
    {" --- Create Message ---- ", 0, nullptr},
    {" New Message          F3 ", kF3, newCommand},
    {" Reply Message        F4 ", kF4, replyCommand},
    {" Cross-Reply Msg   AltF4 ", kAltF4, crossReplyCommand},
    {" Forward Message ShiftF1 ", kShiftF1, forwardCommand},
    {" Re-Send Message ShiftF2 ", kShiftF2, reSendCommand},
    {" Another Message ShiftF3 ", kShiftF3, anotherCommand},
    {" Copy Message    ShiftF4 ", kShiftF4, copyCommand},
    {" Store Message   ShiftF5 ", kShiftF5, storeCommand},
    {" ----- Maintenance ----- ", 0, nullptr},
    {" Kill Msg             F2 ", kF2, killCommand},
    {" Delete Messages   AltF2 ", kAltF2, deleteCommand},
    {" Change Message    AltF3 ", kAltF3, changeMessageCommand},
    {" Technical Edit   AltF10 ", kAltF10, technicalEditCommand},
    {" --- Message Marking --- ", 0, nullptr},
    {" Mark Message         F9 ", kF9, markCommand},
    {" Group Mark       CtrlF9 ", kCtrlF9, groupMarkCommand},
    {" ---- Investigation ---- ", 0, nullptr},
    {" Message Info      AltF5 ", kAltF5, messageInfoCommand},
    {" Search String     AltF9 ", kAltF9, searchCommand},
    {" ---- Miscellanous ----- ", 0, nullptr},
    {" Change Translate CtrlF2 ", kCtrlF2, changeTranslation},
    {" Stamp Translate ShiftF6 ", kShiftF6, stampTranslation},
    {" Toggle EGALines  CtrlF3 ", kCtrlF3, toggleRowsCommand},
    {" Toggle KludgeOn  CtrlF4 ", kCtrlF4, toggleKludgesCommand},
    {" Aka Pick List    CtrlF6 ", kCtrlF6, akaListCommand},
    {" Decrypt Message   AltF1 ", kAltF1, decryptMessageCommand},
    {" Export Msg      ShiftF7 ", kShiftF7, exportCommand},
    {" Print Msg       ShiftF8 ", kShiftF8, printCommand},
    // Further keys of the same commands, and the reader's own keys.
    {nullptr, kEsc, quitAskCommand},
    {nullptr, kUp, scrollUpCommand},
    {nullptr, kMouseUp, scrollUpCommand},
    {nullptr, kDown, scrollDownCommand},
    {nullptr, kMouseDown, scrollDownCommand},
    {nullptr, kPgUp, pageUpCommand},
    {nullptr, kPgDn, pageDownCommand},
    {nullptr, kCtrlLeft, readOriginalCommand},
    {nullptr, kCtrlRight, readReplyCommand},
};

}  // namespace

CommandTable readerCommands() { return CommandTable(kReaderCommands); }

}  // namespace kavel
