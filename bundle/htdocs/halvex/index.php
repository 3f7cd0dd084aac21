<?php
// Halvex administration page: what the web stack runs with, and the sites.
require __DIR__ . '/sites_lib.php';
header('Content-Type: text/html; charset=UTF-8');
$sites = halvex_sites();
$ini = php_ini_loaded_file();
$exts = get_loaded_extensions();
sort($exts);
// The addresses of the pages: HTTP, and HTTPS when Apache serves it (its https.conf says so).
$overHttps = !empty($_SERVER['HTTPS']) && $_SERVER['HTTPS'] !== 'off';
$http = $_SERVER['HALVEX_HTTP_ADDRESS'] ?? ($overHttps ? '' : 'http://127.0.0.1:' . ($_SERVER['SERVER_PORT'] ?? '') . '/');
$https = $_SERVER['HALVEX_HTTPS_ADDRESS'] ?? '';
?>
<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Halvex 5 administration</title></head>
<body>
<h1>Halvex 5 administration</h1>
<table border="1" cellpadding="4">
<tr><th>Addresses</th><td><?= htmlspecialchars(implode(' and ', array_filter([$http, $https]))) ?></td></tr>
<tr><th>Server software</th><td><?= htmlspecialchars($_SERVER['SERVER_SOFTWARE'] ?? '') ?></td></tr>
<tr><th>PHP version</th><td><?= htmlspecialchars(PHP_VERSION) ?></td></tr>
<tr><th>PHP interface</th><td><?= htmlspecialchars(PHP_SAPI) ?></td></tr>
<tr><th>Configuration file</th><td><?= htmlspecialchars($ini === false ? '(none)' : $ini) ?></td></tr>
<tr><th>Extensions</th><td><?= htmlspecialchars(implode(', ', $exts)) ?></td></tr>
</table>
<h2>Sites</h2>
<?php if (count($sites) === 0): ?>
<p>No sites yet. Every folder you put into <code>htdocs</code> (or link there) becomes one.</p>
<?php else: ?>
<table border="1" cellpadding="4" id="sites">
<tr><th>Site</th><th>Address</th><th>HTTPS</th><th>Folder</th></tr>
<?php foreach ($sites as $site): $address = halvex_site_address($site); $secure = halvex_site_https_address($site); ?>
<tr><td><?= htmlspecialchars($site['name']) ?></td><td><a href="<?= htmlspecialchars($address) ?>"><?= htmlspecialchars($address) ?></a></td><td><?php if ($secure !== ''): ?><a href="<?= htmlspecialchars($secure) ?>"><?= htmlspecialchars($secure) ?></a><?php else: ?>off<?php endif; ?></td><td><?= htmlspecialchars($site['folder']) ?></td></tr>
<?php endforeach; ?>
</table>
<?php endif; ?>
<p><a href="/">Home</a> | <a href="/myadmin/">MySQL administration</a></p>
</body>
</html>
