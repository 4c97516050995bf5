/*
 * Shows each message in a modal box captioned with the application's title, or hands it to the
 * installed receiver instead; ScopedMessageReceiver swaps that shared receiver and restores it.
 */
#include "message_box.h"

#include <QMessageBox>

#include "resources.h"

namespace tesso::ui {

namespace {

MessageReceiver& Receiver() {
    static MessageReceiver receiver;
    return receiver;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    const QString caption = LoadText(kApplicationTitleString);
    if (Receiver()) {
        Receiver()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowMessageId(QWidget* parent, int stringId) {
    ShowMessage(parent, LoadText(stringId));
}

// Keeps the receiver it replaces, so nested scopes each restore the one before them when
// destroyed.
ScopedMessageReceiver::ScopedMessageReceiver(MessageReceiver receiver) : m_Previous(std::move(Receiver())) {
    Receiver() = std::move(receiver);
}

ScopedMessageReceiver::~ScopedMessageReceiver() {
    Receiver() = std::move(m_Previous);
}

}  // namespace tesso::ui
