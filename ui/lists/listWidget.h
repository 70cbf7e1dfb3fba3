#pragma once

#include <QWidget>

// The program's list control (track list and WAV list): records with a text,
// an icon and emphasis, in item order, shown in icon, name or details view.
class ListWidget : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListWidget)

public:
    explicit ListWidget(QWidget *parent = nullptr);
    ~ListWidget() override;
};
