// File > Page Properties: what there is to know about the page a view shows.
#pragma once

class HtmlView;

// Opens the properties window of the view's page: title, address, type, size of the
// markup, last modified (when the server said), whether it is secure and, when it is, the
// certificate's subject and issuer. The window fills in as the answers come.
void ShowPageProperties(HtmlView *view);
