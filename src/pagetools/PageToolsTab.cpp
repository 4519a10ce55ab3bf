#include "PageToolsTab.h"

#include "browser/HtmlView.h"
#include "browser/ToolStrip.h"
#include "core/SoundCues.h"
#include "core/modDefenitions.h"

#include <QListWidget>
#include <QPointer>
#include <QRandomGenerator>

void PageToolValues::clear()
{
    m_snapshot = MarkupSnapshot();
    m_texts.clear();
}

void PageToolValues::setSnapshot(MarkupSnapshot snapshot)
{
    m_texts.clear();
    m_snapshot = std::move(snapshot);
}

void PageToolValues::setTexts(QStringList texts)
{
    m_snapshot = MarkupSnapshot();
    m_texts = std::move(texts);
}

QString PageToolValues::value(int index) const
{
    return m_texts.isEmpty() ? m_snapshot.innerHTML(index) : m_texts.value(index);
}

namespace {
const char *const listingSounds[] = {"/viewLinks.wav", "/viewImages.wav", "/HTMLTags.wav", "/METATags.wav"};

// One walk over the document in document order. Links and images give their resolved
// addresses; META elements their markup; all elements the document's own serialisation,
// or, where that cannot be read back without doubt, their tag names and one marked
// serialisation of a copy (see MarkupSnapshot).
const char *const listingScript = R"JS(
(function (command, nonce, marking) {
  // Only HTML documents are listed (an SVG or XML document gives nothing).
  if (!(document.documentElement instanceof HTMLElement)) return null;
  var out = [], i, e, some;
  function text(v) { return typeof v === 'string' ? v : ''; }
  // Links, images and META tags: only the elements of that name are walked, in document
  // order (every element whose tagName is the one asked for is among them).
  if (command === 1 || command === 2) {
    var tag = command === 1 ? 'A' : 'IMG';
    some = document.getElementsByTagName(tag);
    for (i = 0; i < some.length; i++) {
      e = some[i];
      if (e.tagName === tag) out.push(text(command === 1 ? e.href : e.src));
    }
    return { names: out };
  }
  if (command === 4) {
    var markup = [];
    some = document.getElementsByTagName('META');
    for (i = 0; i < some.length; i++) {
      e = some[i];
      if (e.tagName === 'META') { out.push('META'); markup.push(text(e.outerHTML)); }
    }
    return { names: out, values: markup };
  }
  var all = document.getElementsByTagName('*');
  var n = all.length;
  if (!marking) {
    // The serialiser writes comments and raw text as they are: a comment holding "-->" or
    // raw text holding its own end tag would read back wrongly, so such pages are marked.
    var root = document.documentElement, plain = true;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_COMMENT);
    while (plain && walker.nextNode()) plain = walker.currentNode.data.indexOf('-->') < 0;
    var raw = plain ? root.querySelectorAll('script,style,xmp,iframe,noembed,noframes,plaintext,noscript') : [];
    for (i = 0; plain && i < raw.length; i++)
      plain = raw[i].textContent.toLowerCase().indexOf('</' + raw[i].localName.toLowerCase()) < 0;
    if (plain) return { count: n, markup: root.outerHTML };
  }
  // The copy lives in a document of its own, so marking it leaves the page alone.
  var scratch = document.implementation.createHTMLDocument('');
  var root = scratch.importNode(document.documentElement, true);
  var copies = [root].concat(Array.prototype.slice.call(root.getElementsByTagName('*')));
  if (copies.length !== n) return { names: '', marked: '' };
  // Names first: reading the live collection after the copy changes would be slow.
  for (i = 0; i < n; i++) out.push(String(all[i].tagName).toUpperCase());
  for (i = 0; i < n; i++) {
    var c = copies[i], into = c.tagName === 'TEMPLATE' && c.content ? c.content : c;
    // The copy's document runs no scripts, so it would escape a noscript's text that the
    // page keeps as it is: the page's own text goes along in a marker, encoded.
    if (c.tagName === 'NOSCRIPT' && into.firstChild) {
      try {
        var encoded = encodeURIComponent(all[i].innerHTML); // throws on a broken surrogate: keep the copy then
        while (into.firstChild) into.removeChild(into.firstChild);
        into.appendChild(scratch.createComment(nonce + 'r' + encoded));
      } catch (error) {}
    }
    if (!into.firstChild) continue; // nothing inside: its markup is empty, no markers needed
    into.insertBefore(scratch.createComment(nonce + i + 's'), into.firstChild);
    into.appendChild(scratch.createComment(nonce + i + 'e'));
  }
  return { names: out.join('\n'), marked: root.outerHTML };
})(%1, %2, %3)
)JS";
}

PageToolsTab::PageToolsTab(QWidget *parent, HtmlView *pageView)
    : ToolTab(parent)
    , m_pageView(pageView)
{
    setObjectName(QStringLiteral("tabPageTools"));
    // From the top the buttons stand in the order 0, 1, 3, 2.
    const QVector<ToolButtonSpec> buttons = {
        {360, QStringLiteral("View all the URL's in the current web page"), QStringLiteral("Links.svg")},
        {1080, QStringLiteral("View all images on the current page"), QStringLiteral("Images.svg")},
        {2520, QStringLiteral("View the content of all HTML tags in the current web page"), QStringLiteral("Tags.svg")},
        {1800, QStringLiteral("View the content of all the META tags in the current web page"), QStringLiteral("Meta.svg")},
    };
    VmnuPageInfo = new ToolStrip(this, QStringLiteral("VmnuPageInfo"), QStringLiteral("VmnuPageToolsMenuItem"),
                                 QStringLiteral("lblPageTools"), buttons);
    connect(VmnuPageInfo, &ToolStrip::commandRequested, this, &PageToolsTab::PageToolsCommand);

    WB2 = new HtmlView(this);
    WB2->setObjectName(QStringLiteral("WB2"));
    lstLinks = new QListWidget(this);
    lstLinks->setObjectName(QStringLiteral("lstLinks"));
    lstLinks->setUniformItemSizes(true);
    connect(lstLinks, &QListWidget::itemClicked, this, &PageToolsTab::previewSelected);
}

void PageToolsTab::layOut(double, double tbWidth, double tbHeight, double sbHeight)
{
    const double stripHeight = tbHeight - 2 * sbHeight;
    place(VmnuPageInfo, StripLeft, StripTop, ToolStrip::WidthTwips, stripHeight);
    const double previewWidth = tbWidth - (2 * StripLeft + ToolStrip::WidthTwips);
    const double previewHeight = (tbHeight - 2 * sbHeight) / 2 + 50;
    place(WB2, WorkLeft, WorkTop, previewWidth, previewHeight);
    place(lstLinks, WorkLeft, WorkTop + previewHeight, previewWidth, previewHeight + 5);
}

void PageToolsTab::PageToolsCommand(int command)
{
    if (command < 1 || command > 4)
        return;
    State().CurrentPageTool = qint16(command);
    WB2->Navigate2(QStringLiteral("about:blank"));
    PlayCue(SoundCategory::PageTools, QLatin1String(listingSounds[command - 1]));
    lstLinks->clear();
    if (command > 2)
        lstValues.clear();
    runListing(command, false);
}

void PageToolsTab::runListing(int command, bool marking)
{
    // A fresh marker for every run, so no text of the page can pass for one.
    const QString nonce = QStringLiteral("kv%1_").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QPointer<PageToolsTab> guard(this);
    m_pageView->runScript(QString::fromLatin1(listingScript)
                              .arg(command)
                              .arg(HtmlView::jsonLiteral(nonce), marking ? QStringLiteral("true") : QStringLiteral("false")),
                          [guard, command, nonce](const QVariant &result) {
                              if (guard)
                                  guard->showListing(command, result, nonce);
                          });
}

void PageToolsTab::showListing(int command, const QVariant &result, const QString &nonce)
{

    const QVariantMap listing = result.toMap();
    QStringList entries;
    if (command == 3 && listing.contains(QStringLiteral("markup"))) {
        std::optional<MarkupSnapshot> snapshot = MarkupSnapshot::fromSerialization(
            listing.value(QStringLiteral("markup")).toString(), listing.value(QStringLiteral("count")).toInt(), entries);
        if (!snapshot) {
            runListing(command, true); // the page's own text did not read back: mark a copy
            return;
        }
        lstValues.setSnapshot(std::move(*snapshot));
        fillList(command, entries);
        return;
    }
    const QVariant names = listing.value(QStringLiteral("names"));
    if (names.typeId() == QMetaType::QString) {
        if (!names.toString().isEmpty())
            entries = names.toString().split(QLatin1Char('\n'));
    } else {
        for (const QVariant &name : names.toList())
            entries.append(name.toString());
    }
    if (command == 3) {
        lstValues.setSnapshot(MarkupSnapshot::fromMarked(listing.value(QStringLiteral("marked")).toString(), nonce,
                                                         int(entries.size())));
    } else if (command == 4) {
        QStringList values;
        for (const QVariant &value : listing.value(QStringLiteral("values")).toList())
            values.append(value.toString());
        values.resize(entries.size()); // the two lists always stay in step
        lstValues.setTexts(values);
    }
    fillList(command, entries);
}

void PageToolsTab::fillList(int command, const QStringList &entries)
{
    lstLinks->setUpdatesEnabled(false);
    lstLinks->addItems(entries);
    lstLinks->setUpdatesEnabled(true);
    emit listingFinished(command);
}

void PageToolsTab::previewSelected()
{
    const int row = lstLinks->currentRow();
    if (row < 0 || !lstLinks->currentItem() || !lstLinks->currentItem()->isSelected())
        return;
    if (State().CurrentPageTool > 2)
        WB2->setBodyInnerText(lstValues.value(row)); // no document yet: nothing happens
    else
        WB2->NavigateFromPage(lstLinks->item(row)->text()); // the page chose it: http and https only
}
