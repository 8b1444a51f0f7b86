#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vtm {

// The controls of the tab "Präsentation" ("fraMain(1)").
class PresentationTab : public QWidget {
    Q_OBJECT
public:
    explicit PresentationTab(QWidget *parent = nullptr);
};

// The controls of the tab "Design" ("fraMain(2)").
class DesignTab : public QWidget {
    Q_OBJECT
public:
    explicit DesignTab(QWidget *parent = nullptr);
};

// The controls of the tab "Erstellen" ("fraMain(3)").
class CreateTab : public QWidget {
    Q_OBJECT
public:
    explicit CreateTab(QWidget *parent = nullptr);
    QPushButton *cmdCreateGal = nullptr;
    QLabel *lblProgBarPos = nullptr;
};

} // namespace vtm
