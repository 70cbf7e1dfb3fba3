#include "ui/lists/listWidget.h"

ListWidget::ListWidget(QWidget *parent) : QWidget(parent) {}

ListWidget::~ListWidget() = default;
