// The start-up screen, also the About box: the product's name and version over a
// picture, credits behind the logo, and a link to the maker's site.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTimer;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // Shows the screen without waiting; closing it shows the first browser window.
    static frmSplash *Present();

    QLabel *lblCompanyProduct = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblCredits = nullptr;
    QLabel *lblWarning = nullptr;
    QLabel *lblNotice = nullptr;
    QTimer *tmrOff = nullptr;
    QTimer *Timer1 = nullptr;

    void showCredits();
    void creditsTick();
    void openMakerSite();

    static QStringList creditBlocks();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    QLabel *label(const QString &text, const QString &family, double points, bool bold, const QColor &colour,
                  int leftTwips, int topTwips);

    QPixmap m_background;
    QStringList m_credits;
    bool m_creditsBuilt = false;
    qint16 m_position = 0;
};
