// The three page commands the window hands to an outside helper: the Internet Options
// (over the engine profile, with the home page Home opens), the page's source in the
// desktop's text editor, and Find on the page. Failures are the helper's own business.
#pragma once

#include <QObject>
#include <QPointer>

class HtmlView;

class PageCommandHelper : public QObject {
    Q_OBJECT
public:
    explicit PageCommandHelper(QObject *parent = nullptr);
    void attach(HtmlView *view) { m_view = view; }

    void ShowInternetOptions();
    void ShowPageSource();
    void ShowFind();

private:
    QPointer<HtmlView> m_view;
};
