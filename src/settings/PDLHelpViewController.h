// A static help page on the editor's main tools, with a close button.
#pragma once

#include <QWidget>

class QPushButton;

class PDLHelpViewController : public QWidget {
    Q_OBJECT
public:
    explicit PDLHelpViewController(QWidget* parent = nullptr);

    QPushButton* closeButton = nullptr;

    void onClose();
};
