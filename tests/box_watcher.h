// SPDX-License-Identifier: GPL-3.0-or-later
// For window tests of long work: sees the progress box come up.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Watches for the progress box: notes every time it is shown and what it
// says, and acts on it a moment after it appears.
class BoxWatcher final : public QObject {
public:
    explicit BoxWatcher(std::function<void(QProgressDialog*)> act = {}) : act_(std::move(act))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BoxWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    int shown = 0;
    QString caption;
    QString label;
    QString cancelText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QProgressDialog*>(watched);
        if (event->type() != QEvent::Show || !box) return false;
        ++shown;
        caption = box->windowTitle();
        label = box->labelText();
        if (auto* button = box->findChild<QPushButton*>()) cancelText = button->text();
        if (act_) QTimer::singleShot(300, box, [this, box] { act_(box); });
        return false;
    }

private:
    std::function<void(QProgressDialog*)> act_;
};
