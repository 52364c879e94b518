#include "editor/MenuDismissal.h"

void dismissMenusUsing (const juce::LookAndFeel& lookAndFeel)
{
    // A menu window is a modal component that takes its menu's look-and-feel; sub-menus take their
    // parent's. Leaving the modal state removes a window from the list, so collect them first.
    auto& modal = *juce::ModalComponentManager::getInstance();
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* window = modal.getModalComponent (i); window != nullptr && &window->getLookAndFeel() == &lookAndFeel)
            windows.add (window);

    for (auto& window : windows)
    {
        if (window == nullptr)
            continue;

        window->setVisible (false);
        window->setLookAndFeel (nullptr);
        window->exitModalState (0);
    }
}
