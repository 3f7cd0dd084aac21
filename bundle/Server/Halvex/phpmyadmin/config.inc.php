<?php
// phpMyAdmin settings of this install directory. The directory's Apache names this file
// in HALVEX_PMA_CONFIG (httpd.conf), and the system's small override
// /etc/phpmyadmin/conf.d/halvex5.php includes it, so that each install directory's
// phpMyAdmin reaches its own MariaDB. Users sign in with their MariaDB account (cookie).

$halvexDir = dirname(__DIR__, 3);

// MariaDB's port: the last "port=" of the [mysqld] group of this directory's my.cnf, as
// MariaDB reads it; the server listens on 127.0.0.1.
$halvexPort = 3306;
$halvexLines = @file($halvexDir . '/Server/MySQL/my.cnf', FILE_IGNORE_NEW_LINES);
if (is_array($halvexLines)) {
    $halvexGroup = '';
    foreach ($halvexLines as $halvexLine) {
        $halvexLine = trim($halvexLine);
        if (preg_match('/^\[\s*([^\]]*?)\s*\]/', $halvexLine, $m)) {
            $halvexGroup = strtolower($m[1]);
        } elseif ($halvexGroup === 'mysqld'
                  && preg_match('/^port\s*=\s*["\']?(\d{1,5})["\']?\s*(#.*)?$/i', $halvexLine, $m)) {
            $halvexPort = (int)$m[1];
        }
    }
}

$cfg['Servers'] = [];
$i = 1;
$cfg['Servers'][$i] = [
    'verbose' => 'Halvex 5 MariaDB',
    'auth_type' => 'cookie',
    'host' => '127.0.0.1',
    'port' => (string)$halvexPort,
    'connect_type' => 'tcp',
    'AllowNoPassword' => false,
];
$cfg['ServerDefault'] = 1;
$cfg['VersionCheck'] = false;
$cfg['UploadDir'] = '';
$cfg['SaveDir'] = '';

// phpMyAdmin's cache and the cookie key live under phptemp, which Apache's workers may
// write. The key is made once per install directory: a cookie stays valid across requests.
$halvexTemp = $halvexDir . '/phptemp/phpmyadmin';
if (!is_dir($halvexTemp)) {
    @mkdir($halvexTemp, 0700, true);
}
$cfg['TempDir'] = $halvexTemp;
$halvexKeyFile = $halvexTemp . '/cookie.key';
$halvexKey = @file_get_contents($halvexKeyFile);
if (!is_string($halvexKey) || strlen($halvexKey) !== 32) {
    // Written beside and linked into place: two first requests at once agree on one key.
    $halvexNew = $halvexKeyFile . '.' . bin2hex(random_bytes(6));
    $halvexUmask = umask(0077);
    if (@file_put_contents($halvexNew, random_bytes(32)) === 32) {
        @link($halvexNew, $halvexKeyFile);
    }
    umask($halvexUmask);
    @unlink($halvexNew);
    $halvexKey = @file_get_contents($halvexKeyFile);
}
if (is_string($halvexKey) && strlen($halvexKey) === 32) {
    $cfg['blowfish_secret'] = $halvexKey;
}

unset($halvexDir, $halvexPort, $halvexLines, $halvexGroup, $halvexLine, $m, $halvexTemp,
      $halvexKeyFile, $halvexKey, $halvexNew, $halvexUmask);
