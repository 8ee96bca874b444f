# Addresses the test build is configured with; the tests start their servers on these ports.
TARVIQUE_TEST_ADDRESSES=(
  -DTARVIQUE_HELP_URL=http://127.0.0.1:47611/help/
  -DTARVIQUE_UPDATE_BASE_URL=http://127.0.0.1:47612/update/
  -DTARVIQUE_DOWNLOAD_URL=http://127.0.0.1:47612/update/Brennick.rar
  -DTARVIQUE_AD1_URL=http://127.0.0.1:47613/upper.html
  -DTARVIQUE_AD1_CLICK_URL=http://127.0.0.1:47613/upper-click
  -DTARVIQUE_AD2_URL=http://127.0.0.1:47614/lower.html
  -DTARVIQUE_AD2_CLICK_URL=http://127.0.0.1:47614/lower-click
)
