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
    {" Quit               ALTX ", kAltX, QuitCommand},
    {" Dos Shell      ShiftF10 ", kShiftF10, [](ReaderState&) { DosShell(); }},
    {" ------ Movement ------- ", 0, nullptr},
    {" Next Msg       RightArr ", kRight, NextMessageCommand},
    {" Prev Msg        LeftArr ", kLeft, PreviousMessageCommand},
    {" First Msg          Home ", kHome, FirstMessageCommand},
    {" Last Msg            End ", kEnd, LastMessageCommand},
    {" Read Original        F7 ", kF7, ReadOriginalCommand},
    {" Read Reply           F8 ", kF8, ReadReplyCommand},
    {" Next UnRead       AltF7 ", kAltF7, NextUnreadCommand},
    {" Next To Sysop     AltF8 ", kAltF8, NextToSysopCommand},
    {" Next Marked      CtrlF7 ", kCtrlF7, NextMarkedCommand},
    {" Goto Msg #           F6 ", kF6, GotoCommand},
    {" ---- Area Commands ---- ", 0, nullptr},
    {" Change Area          F5 ", kF5, ChangeAreaCommand},
    {" List Messages     AltF6 ", kAltF6, MessageListCommand},
    {" Scan Areas       CtrlF5 ", kCtrlF5, ScanAreasCommand},
    {" --- Create Message ---- ", 0, nullptr},
    {" New Message          F3 ", kF3, NewCommand},
    {" Reply Message        F4 ", kF4, ReplyCommand},
    {" Cross-Reply Msg   AltF4 ", kAltF4, CrossReplyCommand},
    {" Forward Message ShiftF1 ", kShiftF1, ForwardCommand},
    {" Re-Send Message ShiftF2 ", kShiftF2, ReSendCommand},
    {" Another Message ShiftF3 ", kShiftF3, AnotherCommand},
    {" Copy Message    ShiftF4 ", kShiftF4, CopyCommand},
    {" Store Message   ShiftF5 ", kShiftF5, StoreCommand},
    {" ----- Maintenance ----- ", 0, nullptr},
    {" Kill Msg             F2 ", kF2, KillCommand},
    {" Delete Messages   AltF2 ", kAltF2, DeleteCommand},
    {" Change Message    AltF3 ", kAltF3, ChangeMessageCommand},
    {" Technical Edit   AltF10 ", kAltF10, TechnicalEditCommand},
    {" --- Message Marking --- ", 0, nullptr},
    {" Mark Message         F9 ", kF9, MarkCommand},
    {" Group Mark       CtrlF9 ", kCtrlF9, GroupMarkCommand},
    {" ---- Investigation ---- ", 0, nullptr},
    {" Message Info      AltF5 ", kAltF5, MessageInfoCommand},
    {" Search String     AltF9 ", kAltF9, SearchCommand},
    {" ---- Miscellanous ----- ", 0, nullptr},
    {" Change Translate CtrlF2 ", kCtrlF2, ChangeTranslation},
    {" Stamp Translate ShiftF6 ", kShiftF6, StampTranslation},
    {" Toggle EGALines  CtrlF3 ", kCtrlF3, ToggleRowsCommand},
    {" Toggle KludgeOn  CtrlF4 ", kCtrlF4, ToggleKludgesCommand},
    {" Aka Pick List    CtrlF6 ", kCtrlF6, AkaListCommand},
    {" Decrypt Message   AltF1 ", kAltF1, DecryptMessageCommand},
    {" Export Msg      ShiftF7 ", kShiftF7, ExportCommand},
    {" Print Msg       ShiftF8 ", kShiftF8, PrintCommand},
    // Further keys of the same commands, and the reader's own keys.
    {nullptr, kEsc, QuitAskCommand},
    {nullptr, kUp, ScrollUpCommand},
    {nullptr, kMouseUp, ScrollUpCommand},
    {nullptr, kDown, ScrollDownCommand},
    {nullptr, kMouseDown, ScrollDownCommand},
    {nullptr, kPgUp, PageUpCommand},
    {nullptr, kPgDn, PageDownCommand},
    {nullptr, kCtrlLeft, ReadOriginalCommand},
    {nullptr, kCtrlRight, ReadReplyCommand},
};

}  // namespace

CommandTable readerCommands() { return CommandTable(kReaderCommands); }

}  // namespace kavel
