/*
 * Decides from the flags it is handed whether a menu command can run, and keeps no state.
 */
#include "ui/shell/MenuValidation.h"

namespace tavren {

bool isMenuCommandEnabled(MenuCommand command, const MenuContext& context)
{
    switch (command) {
    case MenuCommand::stopRecording:
        // Capturing alone is not enough: a start or stop still under way keeps the item disabled.
        return context.isCapturing && !context.isStarting && !context.isStoppingRecording;
    case MenuCommand::newRecording:
    case MenuCommand::openProject:
    case MenuCommand::openLastProject:
        return !context.isRecordingBusy();
    case MenuCommand::exportProject:
        return !context.isRecordingBusy() && context.editorIsKeyWindow && context.projectIsLoaded;
    default:
        return true;
    }
}

} // namespace tavren
