// main() of the browser build: it has no command line, the page's address says what the run is.
#include "app/web/PageOptions.h"
#include "app/web/WebFrontEnd.h"

int main() {
    return app::RunWeb(app::ParsePageOptions(app::PageQuery()));
}
