// The Web Browser tab: the toolbar with the address bar above the main view.
#pragma once

#include "ToolTab.h"

class HtmlView;
class PictureBox;
class QLineEdit;

class WebBrowserTab : public ToolTab {
    Q_OBJECT
public:
    explicit WebBrowserTab(QWidget *parent);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    // Without the toolbar the view moves up to the toolbar's place.
    void setToolBarShown(bool shown);

    QWidget *frmToolBar = nullptr;
    PictureBox *picOnline = nullptr;
    PictureBox *picSecure = nullptr;
    PictureBox *picBack = nullptr;
    PictureBox *picRefresh = nullptr;
    PictureBox *picStop = nullptr;
    PictureBox *picForward = nullptr;
    QLineEdit *txtURL = nullptr;
    PictureBox *picGo = nullptr;
    HtmlView *WB = nullptr;

    static constexpr double ToolBarLeft = 120;
    static constexpr double ToolBarTop = 360;
    static constexpr double ViewLeft = 120;
    static constexpr double ViewTop = 720;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PictureBox *addPicture(const QString &name, const QString &toolTip, double left);
    double m_viewTop = ViewTop;
};
