<?php
// Halvex 5: installed as /etc/phpmyadmin/conf.d/halvex5.php. An install directory's own
// Apache names that directory's phpMyAdmin settings in HALVEX_PMA_CONFIG, so that each
// install directory reaches its own MariaDB. Other web servers do not set the variable,
// and then this file changes nothing.
$halvexPmaConfig = getenv('HALVEX_PMA_CONFIG');
if (is_string($halvexPmaConfig) && $halvexPmaConfig !== '' && is_file($halvexPmaConfig)) {
    include $halvexPmaConfig;
}
unset($halvexPmaConfig);
