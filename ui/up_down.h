// SPDX-License-Identifier: GPL-3.0-or-later
// A pair of vertical arrows bound to an edit field: steps a position from 0
// to 100 without wrapping, writes it into the field and reports each step
// that changed it. The Up and Down keys in the field step it too.
#pragma once

#include <QWidget>

class QLineEdit;

namespace quarzblume {

enum class UpDownDirection { Up, Down };

class UpDown final : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    // Binds the field and writes the position into it.
    void bind(QLineEdit* buddy, int position);

    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

public slots:
    void step(quarzblume::UpDownDirection direction);

signals:
    void clicked(quarzblume::UpDownDirection direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_ = nullptr;
    int position_ = 0;
};

}  // namespace quarzblume
