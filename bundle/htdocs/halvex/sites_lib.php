<?php
// The sites the monitor wrote into Server/Apache/conf/sites.conf: one entry per virtual
// host with a DocumentRoot (the first one, for every other name, has none).
function halvex_sites(): array
{
    $conf = dirname(__DIR__, 2) . '/Server/Apache/conf/sites.conf';
    $lines = @file($conf, FILE_IGNORE_NEW_LINES);
    if ($lines === false) {
        return [];
    }
    $sites = [];
    $host = null;
    $root = null;
    foreach ($lines as $line) {
        $t = trim($line);
        if (stripos($t, '<VirtualHost') === 0) {
            $host = null;
            $root = null;
        } elseif (stripos($t, '</VirtualHost>') === 0) {
            if ($host !== null && $root !== null) {
                $sites[] = ['name' => explode('.', $host)[0], 'host' => $host, 'folder' => $root];
            }
            $host = null;
            $root = null;
        } elseif (preg_match('/^ServerName\s+(\S+)/i', $t, $m)) {
            $host = $m[1];
        } elseif (preg_match('/^DocumentRoot\s+"([^"]*)"/i', $t, $m)) {
            $root = $m[1];
        }
    }
    return $sites;
}

// http://NAME.localhost:PORT/ on the port this page was asked on.
function halvex_site_address(array $site): string
{
    $port = (string)($_SERVER['SERVER_PORT'] ?? '80');
    return 'http://' . $site['host'] . ($port === '80' ? '' : ':' . $port) . '/';
}

// https://NAME.localhost:PORT/ on the port Apache serves HTTPS on, or '' while HTTPS is off.
function halvex_site_https_address(array $site): string
{
    $home = (string)($_SERVER['HALVEX_HTTPS_ADDRESS'] ?? '');
    if (!preg_match('#^https://localhost:([0-9]+)/$#', $home, $m)) {
        return '';
    }
    return 'https://' . $site['host'] . ':' . $m[1] . '/';
}
