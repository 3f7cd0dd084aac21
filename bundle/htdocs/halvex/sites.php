<?php
// The sites as JSON, for the home page's list: [{"name", "address", "folder", "https"}, ...]
// ("https" is empty while Apache serves no HTTPS).
require __DIR__ . '/sites_lib.php';
header('Content-Type: application/json; charset=UTF-8');
header('Cache-Control: no-store');
$out = [];
foreach (halvex_sites() as $site) {
    $out[] = ['name' => $site['name'], 'address' => halvex_site_address($site),
              'folder' => $site['folder'], 'https' => halvex_site_https_address($site)];
}
echo json_encode($out, JSON_UNESCAPED_SLASHES);
