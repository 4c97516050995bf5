// The utility's message box: the application's title as caption, the text,
// one OK button, modal. Every message of the program goes through
// ShowMessage, so a test can take the messages instead of a person.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tesso::ui {

// Takes a message instead of the box: caption and text.
using MessageReceiver = std::function<void(const QString& caption, const QString& text)>;

// Shows text in a modal box over parent (or takes it to the receiver);
// returns when the box is closed.
void ShowMessage(QWidget* parent, const QString& text);
// The text of a string id.
void ShowMessageId(QWidget* parent, int stringId);

// Replaces the box by receiver until the returned object goes.
class ScopedMessageReceiver {
public:
    explicit ScopedMessageReceiver(MessageReceiver receiver);
    ~ScopedMessageReceiver();
    ScopedMessageReceiver(const ScopedMessageReceiver&) = delete;
    ScopedMessageReceiver& operator=(const ScopedMessageReceiver&) = delete;

private:
    MessageReceiver m_Previous;
};

}  // namespace tesso::ui
