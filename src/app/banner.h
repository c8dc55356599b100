#pragma once
// The banner shown while the ports are probed at start-up: a borderless window the size of its
// picture, with the program title and a status line drawn on it. It closes when asked or after
// five seconds of running events, whichever comes first. One Banner object owns at most one window.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

namespace qr5820::app {

constexpr int kBannerTextCount = 7;
using BannerTexts = std::array<QString, kBannerTextCount>;

class BannerWindow : public QWidget {
    Q_OBJECT
public:
    // The texts are drawn into the picture itself, so every paint shows the same.
    BannerWindow(const QPixmap& picture, const BannerTexts& texts, QWidget* owner);

    static constexpr int kSelfCloseMs = 5000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawTexts(const BannerTexts& texts);

    QPixmap picture_;
};

class Banner {
public:
    // A missing or unreadable picture means no banner.
    explicit Banner(QString picturePath = QStringLiteral(":/qr5820/banner.png"));

    void Enable(bool enabled) { enabled_ = enabled; }
    void SetTexts(const BannerTexts& texts) { texts_ = texts; }
    // Creates, centres and paints the banner at once, unless it is disabled, shown already or has
    // no picture. owner may be hidden (the main dialog is, during its start-up).
    void Show(QWidget* owner);
    // Closes the banner if it is enabled and shown, and has the owner repaint what it covered.
    void Hide();

    // The window while it is shown; null otherwise.
    BannerWindow* Window() const { return window_.data(); }

private:
    QString picturePath_;
    bool enabled_ = false;
    BannerTexts texts_;
    QPointer<BannerWindow> window_;
    QPointer<QWidget> owner_;
};

}  // namespace qr5820::app
