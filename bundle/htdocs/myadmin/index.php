<?php
// A small MySQL overview, answering /myadmin/ only where phpMyAdmin is not installed
// (httpd.conf serves Debian's phpmyadmin package there when it is): signs in as the given
// user over TCP and lists the databases.
header('Content-Type: text/html; charset=UTF-8');
$user = $_POST['user'] ?? 'root';
$pass = $_POST['pass'] ?? null;
$rows = null;
$error = null;
if ($pass !== null) {
    mysqli_report(MYSQLI_REPORT_OFF);
    $db = @mysqli_connect(ini_get('mysqli.default_host') ?: '127.0.0.1', $user, $pass, '',
                          (int)(ini_get('mysqli.default_port') ?: 3306));
    if (!$db) {
        $error = mysqli_connect_error();
    } else {
        $rows = [];
        $res = mysqli_query($db, 'SHOW DATABASES');
        while ($res && ($r = mysqli_fetch_row($res))) {
            $rows[] = $r[0];
        }
        $version = mysqli_get_server_info($db);
        mysqli_close($db);
    }
}
?>
<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>MySQL administration</title></head>
<body>
<h1>MySQL administration</h1>
<p>phpMyAdmin is not installed on this machine (Debian package <code>phpmyadmin</code>,
installed by <code>scripts/setup</code>); this small page lists the databases meanwhile.</p>
<form method="post">
User <input name="user" value="<?= htmlspecialchars($user) ?>">
Password <input type="password" name="pass">
<input type="submit" value="Sign in">
</form>
<?php if ($error !== null): ?>
<p style="color:red">Connection failed: <?= htmlspecialchars($error) ?></p>
<?php elseif ($rows !== null): ?>
<p>Server <?= htmlspecialchars($version) ?></p>
<ul><?php foreach ($rows as $r): ?><li><?= htmlspecialchars($r) ?></li><?php endforeach; ?></ul>
<?php endif; ?>
<p><a href="/">Home</a> | <a href="/halvex/">Halvex administration</a></p>
</body>
</html>
